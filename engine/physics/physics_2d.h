// Physics2D: point overlaps over the live 2D colliders.
#pragma once

#include "engine/math.h"
#include "engine/physics/physics.h"

#include <span>

namespace engine {

class Collider2D;

// Triggers count. Several colliders at the point come in creation order.
class Physics2D {
public:
    // The first collider at the point; null when none.
    static Collider2D* OverlapPoint(const Vector2& point, int layerMask = Physics::DEFAULT_RAYCAST_LAYERS);
    // Every collider at the point into `results` (as many as fit); the number written.
    static int OverlapPointNonAlloc(const Vector2& point, std::span<Collider2D*> results,
                                    int layerMask = Physics::DEFAULT_RAYCAST_LAYERS);
};

} // namespace engine
