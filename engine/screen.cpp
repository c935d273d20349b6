// The screen model's state.
#include "engine/screen.h"

namespace engine {

namespace {

// The size, display resolution and safe area defaults describe the same 1920 by 1080 screen, so
// change them together.
struct ScreenState {
    int width = 1920;
    int height = 1080;
    Resolution currentResolution{1920, 1080};
    int refreshRate = 60;
    float dpi = 96.0f;
    Rect safeArea = Rect(0.0f, 0.0f, 1920.0f, 1080.0f);
    ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
};

ScreenState g_screen;

} // namespace

// The views point at string literals and stay valid for the whole run. A value outside the
// enumerators falls past the switch to "Unknown".
std::string_view ScreenOrientationName(ScreenOrientation orientation)
{
    switch (orientation) {
    case ScreenOrientation::Portrait: return "Portrait";
    case ScreenOrientation::PortraitUpsideDown: return "PortraitUpsideDown";
    case ScreenOrientation::LandscapeLeft: return "LandscapeLeft";
    case ScreenOrientation::LandscapeRight: return "LandscapeRight";
    case ScreenOrientation::AutoRotation: return "AutoRotation";
    }
    return "Unknown";
}

int Screen::GetWidth() { return g_screen.width; }
int Screen::GetHeight() { return g_screen.height; }

// Call this before SetSafeArea and SetCurrentResolution, since it overwrites both: after
// SetResolution(1280, 720) the safe area is (0, 0, 1280, 720), whatever inset was set earlier.
void Screen::SetResolution(int width, int height)
{
    g_screen.width = width;
    g_screen.height = height;
    g_screen.currentResolution = Resolution{width, height};
    g_screen.safeArea = Rect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
}

Resolution Screen::GetCurrentResolution() { return g_screen.currentResolution; }
// Leaves the drawing size and safe area alone, so calling it with 2560 by 1440 after
// SetResolution(1280, 720) models a window on a larger display.
void Screen::SetCurrentResolution(int width, int height) { g_screen.currentResolution = Resolution{width, height}; }

int Screen::GetRefreshRate() { return g_screen.refreshRate; }
void Screen::SetRefreshRate(int hertz) { g_screen.refreshRate = hertz; }
float Screen::GetDpi() { return g_screen.dpi; }
void Screen::SetDpi(float dpi) { g_screen.dpi = dpi; }
Rect Screen::GetSafeArea() { return g_screen.safeArea; }
// Stored as given, without clamping to the screen size.
void Screen::SetSafeArea(const Rect& area) { g_screen.safeArea = area; }
ScreenOrientation Screen::GetOrientation() { return g_screen.orientation; }
void Screen::SetOrientation(ScreenOrientation orientation) { g_screen.orientation = orientation; }

} // namespace engine
