// The integer scale factor of a canvas from the display resolution.
#include "ui/pixel_perfect_scaler.h"

#include "engine/game_object.h"
#include "engine/log.h"

#include <algorithm>

namespace Corvane::UI::Screens {

// Measures one side of the display in whole standard sizes and hands the count to the canvas
// scaler. Awake finds the scaler, and Update polls the resolution and writes only after a change.
int PixelPerfectScaler::ScaleFactorFor(engine::Resolution resolution, int standardSize)
{
    const bool uprightPortrait = engine::Screen::GetOrientation() == engine::ScreenOrientation::Portrait;
    const int side = uprightPortrait ? resolution.width : resolution.height;
    // With a standard size of 540, a side of 1440 gives 2 and a side of 400 gives 0, raised to 1.
    // The inner max keeps a size of 0 from dividing by zero.
    return std::max(1, side / std::max(1, standardSize));
}

void PixelPerfectScaler::Awake()
{
    m_scaler = engine::Ref<engine::CanvasScaler>(GetGameObject()->GetComponent<engine::CanvasScaler>());
    if (!m_scaler)
        engine::Log::Error("PixelPerfectScaler on \"" + GetGameObject()->GetName() +
                           "\" has no CanvasScaler beside it.");
}

void PixelPerfectScaler::Update()
{
    const engine::Resolution resolution = engine::Screen::GetCurrentResolution();
    // The stored resolution starts at 1 by 1, so the first real one counts as a change.
    if (!m_scaler || resolution == m_screenResolution)
        return;
    m_scaler->SetScaleFactor(static_cast<float>(ScaleFactorFor(resolution, m_standardSize)));
    m_screenResolution = resolution;
}

void PixelPerfectScaler::Reflect(engine::FieldList<PixelPerfectScaler>& fields)
{
    fields.Add("standardSize", &PixelPerfectScaler::m_standardSize);
}

} // namespace Corvane::UI::Screens
