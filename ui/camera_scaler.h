// CameraScaler: sets the pixel-perfect camera's assets per unit from the screen size whenever it changes.
#pragma once

#include "engine/behaviour.h"
#include "engine/math.h"

namespace Corvane::PixelPerfect {

class CameraScaler final : public engine::Behaviour {
public:
    // Width, then height.
    static engine::Vector2 StandardResolution;

    // The whole number of standard resolutions that fit the screen on both axes, never below 1.
    static int ScaleFor(int width, int height);
    // Half the screen height over (scale × 5.62), rounded half to even.
    static int AssetsPerUnitFor(int width, int height);


protected:
    void Awake() override;
    void Update() override;

private:
    int m_width = 0;
    int m_height = 0;
};

} // namespace Corvane::PixelPerfect
