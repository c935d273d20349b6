// ScreenAspectMatch: sets the canvas scaler's width-or-height match once, from where the screen's aspect lies
// between 9:16 and 3:4.
#pragma once

#include "engine/behaviour.h"

namespace Corvane::UI {

class ScreenAspectMatch final : public engine::Behaviour {
public:
    // Width divided by height.
    static constexpr float MinAspect = 0.5625f;
    static constexpr float MaxAspect = 0.75f;

    // The match for a screen of this size: on mobile platforms the position between the aspects when upright in
    // portrait, its complement otherwise; elsewhere its complement.
    static float MatchFor(int width, int height);


protected:
    // Later rotations are not followed. Without a canvas scaler (an error) or a screen size, nothing is set.
    void Awake() override;
};

} // namespace Corvane::UI
