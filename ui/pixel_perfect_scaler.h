// PixelPerfectScaler: gives the canvas scaler an integer scale factor whenever the display resolution changes.
#pragma once

#include "engine/behaviour.h"
#include "engine/documents/field_list.h"
#include "engine/object.h"
#include "engine/screen.h"
#include "engine/ui/canvas_scaler.h"

namespace Corvane::UI::Screens {

class PixelPerfectScaler final : public engine::Behaviour {
public:
    int StandardSize() const { return m_standardSize; }

    // The whole number of standard sizes in the measured side (the width when upright in portrait, else the
    // height), never below 1: a factor of 0 would collapse the canvas.
    static int ScaleFactorFor(engine::Resolution resolution, int standardSize);

    // "standardSize". Registered as "PixelPerfectScaler".
    static void Reflect(engine::FieldList<PixelPerfectScaler>& fields);

protected:
    void Awake() override;
    void Update() override;

private:
    engine::Ref<engine::CanvasScaler> m_scaler;
    engine::Resolution m_screenResolution{1, 1};
    int m_standardSize = 540;
};

} // namespace Corvane::UI::Screens
