// The safe-area fit of a UI rectangle.
#include "ui/screen_area_adapter.h"

#include "engine/application.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/screen.h"

#include <algorithm>

namespace Corvane::UI {

namespace {

// Turns the safe area from pixels into anchors, as fractions of the screen. Awake finds the
// rectangle, Start fits it once, and Update fits it again each frame while the flag is set or in
// the editor. The last applied area is kept, so frames without a change cost one comparison.
bool SameArea(const engine::Rect& a, const engine::Rect& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

} // namespace

void ScreenAreaAdapter::Awake()
{
    m_rectTf = engine::Ref<engine::RectTransform>(dynamic_cast<engine::RectTransform*>(GetGameObject()->GetTransform()));
    if (!m_rectTf)
        engine::Log::Error("ScreenAreaAdapter on \"" + GetGameObject()->GetName() + "\" has no RectTransform.");
}

void ScreenAreaAdapter::Start() { ApplySafeArea(engine::Screen::GetSafeArea()); }

void ScreenAreaAdapter::Update()
{
    if (UpdateEveryFrame || engine::Application::IsEditor())
        ApplySafeArea(engine::Screen::GetSafeArea());
}

void ScreenAreaAdapter::ApplySafeArea(const engine::Rect& safeArea)
{
    const auto width = static_cast<float>(engine::Screen::GetWidth());
    const auto height = static_cast<float>(engine::Screen::GetHeight());
    // A screen without size would give anchors of NaN; the area is not recorded, so it is tried again.
    if (!m_rectTf || width <= 0.0f || height <= 0.0f || SameArea(safeArea, m_lastSafeArea))
        return;
    // Offset and size are cleared so that the anchors alone set the rectangle.
    m_rectTf->SetAnchoredPosition(engine::Vector2(0.0f, 0.0f));
    m_rectTf->SetSizeDelta(engine::Vector2(0.0f, 0.0f));
    // On a width of 2000 with a safe area from 100 to 1960, the insets are 100 and 40. The larger,
    // 100, gives anchors of 0.05 and 0.95, which keeps the content centred.
    const float inset = std::max(safeArea.XMin(), width - safeArea.XMax());
    m_rectTf->SetAnchorMin(engine::Vector2(inset / width, 0.0f));
    m_rectTf->SetAnchorMax(engine::Vector2((width - inset) / width, safeArea.YMax() / height));
    m_lastSafeArea = safeArea;
}

void ScreenAreaAdapter::Reflect(engine::FieldList<ScreenAreaAdapter>& fields)
{
    fields.Add("updateEveryFrame", &ScreenAreaAdapter::UpdateEveryFrame);
}

} // namespace Corvane::UI
