// Internal to engine/physics: every 3D collider in creation order, and the per-frame contact step.
#pragma once

#include <vector>

namespace engine {
class Collider;
}

namespace engine::detail {

// Destroyed colliders stay listed until their memory goes; callers test IsLive.
const std::vector<Collider*>& Colliders();
// Finds this frame's contacts and delivers enter, stay and exit (contacts.cpp).
void RunContactStep();

} // namespace engine::detail
