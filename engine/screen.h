// The screen model: size, refresh rate, safe area and orientation; settable by the host and tests.
#pragma once

#include "engine/math.h"

#include <string_view>

namespace engine {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

std::string_view ScreenOrientationName(ScreenOrientation orientation);

struct Resolution {
    int width = 0;
    int height = 0;
    bool operator==(const Resolution&) const = default;
};

class Screen {
public:
    static int GetWidth();
    static int GetHeight();
    // Also resets the safe area to the whole screen and the display's resolution to the same size.
    static void SetResolution(int width, int height);
    // The display's own resolution, apart from the window the game draws in (they differ on desktops).
    static Resolution GetCurrentResolution();
    static void SetCurrentResolution(int width, int height);
    static int GetRefreshRate();
    static void SetRefreshRate(int hertz);
    static float GetDpi();
    static void SetDpi(float dpi);
    // In pixels, origin at the lower-left corner.
    static Rect GetSafeArea();
    static void SetSafeArea(const Rect& area);
    static ScreenOrientation GetOrientation();
    static void SetOrientation(ScreenOrientation orientation);
};

} // namespace engine
