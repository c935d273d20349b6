// The aspect-driven match of a canvas scaler.
#include "ui/screen_aspect_match.h"

#include "engine/application.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/screen.h"
#include "engine/ui/canvas_scaler.h"

#include <algorithm>

namespace Corvane::UI {

// Maps the screen's aspect to a match value between 0 and 1, which Awake writes to the canvas
// scaler a single time.
float ScreenAspectMatch::MatchFor(int width, int height)
{
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    // 1080 by 1920 is 0.5625 and gives 0, and 1536 by 2048 is 0.75 and gives 1. 1920 by 1080 is
    // about 1.78 and is clamped to 1, so its complement is 0.
    const float t = std::clamp((aspect - MinAspect) / (MaxAspect - MinAspect), 0.0f, 1.0f);
    const bool uprightPortrait = engine::Screen::GetOrientation() == engine::ScreenOrientation::Portrait;
    return engine::Application::IsMobilePlatform() && uprightPortrait ? t : 1.0f - t;
}

void ScreenAspectMatch::Awake()
{
    auto* scaler = GetGameObject()->GetComponent<engine::CanvasScaler>();
    if (scaler == nullptr) {
        engine::Log::Error("ScreenAspectMatch on \"" + GetGameObject()->GetName() + "\" has no CanvasScaler beside it.");
        return;
    }
    // MatchFor divides by the height, so an empty screen must stop here.
    if (engine::Screen::GetWidth() <= 0 || engine::Screen::GetHeight() <= 0)
        return;
    scaler->SetMatchWidthOrHeight(MatchFor(engine::Screen::GetWidth(), engine::Screen::GetHeight()));
}

} // namespace Corvane::UI
