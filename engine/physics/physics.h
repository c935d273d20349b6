// Physics: scene-wide settings and the 3D queries (ray casts and capsule casts) over the live colliders.
#pragma once

#include "engine/math.h"
#include "engine/physics/collision.h"

#include <limits>
#include <span>

namespace engine {

// Queries see colliders that are live (Collider::IsLive) on a layer of the mask; triggers as the query says. Hits
// come nearest first (equal distances: the collider made first); a cast that finds more hits than the array holds
// keeps the nearest. A zero direction finds nothing.
class Physics {
public:
    // Every layer but 2 ("Ignore Raycast").
    static constexpr int DEFAULT_RAYCAST_LAYERS = ~(1 << 2);
    static constexpr int ALL_LAYERS = -1;
    static constexpr float INFINITE_DISTANCE = std::numeric_limits<float>::infinity();

    // What QueryTriggerInteraction::UseGlobal means; true at first.
    static bool GetQueriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);
    // Colliders on these two layers (0..31) report no contacts with each other.
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);

    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = INFINITE_DISTANCE,
                        int layerMask = DEFAULT_RAYCAST_LAYERS,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = INFINITE_DISTANCE, int layerMask = DEFAULT_RAYCAST_LAYERS,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every collider the ray meets, once each, into `results`; the number written.
    static int RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance = INFINITE_DISTANCE,
                               int layerMask = DEFAULT_RAYCAST_LAYERS,
                               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // A capsule between the two sphere centres, swept along the direction.
    static bool CapsuleCast(const Vector3& point1, const Vector3& point2, float radius, const Vector3& direction,
                            RaycastHit& hit, float maxDistance = INFINITE_DISTANCE,
                            int layerMask = DEFAULT_RAYCAST_LAYERS,
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static int CapsuleCastNonAlloc(const Vector3& point1, const Vector3& point2, float radius,
                                   const Vector3& direction, std::span<RaycastHit> results,
                                   float maxDistance = INFINITE_DISTANCE, int layerMask = DEFAULT_RAYCAST_LAYERS,
                                   QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
};

} // namespace engine
