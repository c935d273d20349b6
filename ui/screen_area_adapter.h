// ScreenAreaAdapter: keeps its object's rectangle inside the screen's safe area, insetting both sides alike.
#pragma once

#include "engine/behaviour.h"
#include "engine/documents/field_list.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/rect_transform.h"

namespace Corvane::UI {

class ScreenAreaAdapter final : public engine::Behaviour {
public:
    bool UpdateEveryFrame = true;

    // Fits the rectangle to `safeArea` (pixels, origin lower left) on the current screen: the larger horizontal
    // inset on both sides, the top at the safe area's, the bottom at the screen's edge. An area equal to the last
    // one applied, or a screen without size, changes nothing.
    void ApplySafeArea(const engine::Rect& safeArea);

    // "updateEveryFrame". Registered as "ScreenAreaAdapter".
    static void Reflect(engine::FieldList<ScreenAreaAdapter>& fields);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::RectTransform> m_rectTf;
    engine::Rect m_lastSafeArea;
};

} // namespace Corvane::UI
