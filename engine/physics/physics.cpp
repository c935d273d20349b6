// Physics settings and queries: each live collider swept against once, hits sorted by distance.
#include "engine/physics/physics.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider_registry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace engine {

namespace {

// Runs ray and capsule casts over the registered colliders and keeps the settings they share. Each
// public query describes its moving shape as a capsule, a ray being one with equal ends and no
// radius, and passes it to CastAll. CastAll filters colliders through Accepts, sweeps against the
// rest and sorts the hits, from which First or CopyInto takes what the caller wants. The trigger
// setting is read at query time, so a change affects the next cast.
struct Settings {
    bool queriesHitTriggers = true;
    // Starts all zero, so no pair is ignored. The casts here do not read it.
    std::array<std::uint32_t, 32> ignored{}; // bit b of row a: layers a and b ignore each other
};

// The static local is built on first use, so the settings are ready even when called during static
// initialization elsewhere.
Settings& State()
{
    static Settings settings;
    return settings;
}

bool ValidLayer(int layer) { return layer >= 0 && layer < 32; }

// The liveness test comes first, before the game object is reached for its layer.
bool Accepts(const Collider& collider, int layerMask, QueryTriggerInteraction triggers)
{
    if (!collider.IsLive())
        return false;
    const int layer = collider.GetGameObject()->GetLayer();
    // The range check must precede the shift, which is undefined for a negative count or one of 32
    // and up. With mask ~(1 << 2), layer 2 tests bit 4 and is refused.
    if (!ValidLayer(layer) || (static_cast<std::uint32_t>(layerMask) & (1u << layer)) == 0)
        return false;
    if (!collider.IsTrigger())
        return true;
    return triggers == QueryTriggerInteraction::Collide ||
           (triggers == QueryTriggerInteraction::UseGlobal && State().queriesHitTriggers);
}

std::vector<RaycastHit> CastAll(const detail::CapsuleShape& moving, const Vector3& direction, float maxDistance,
                                int layerMask, QueryTriggerInteraction triggers)
{
    std::vector<RaycastHit> hits;
    const Vector3 unit = direction.Normalized();
    // Written as a negated comparison so that NaN is refused along with negative distances.
    // Infinity passes, and Sweep cuts it down for each target.
    if (unit.SqrMagnitude() == 0.0f || !(maxDistance >= 0.0f))
        return hits;
    // A copy: nothing a query does changes the colliders, but their list must not move under us.
    const std::vector<Collider*> colliders = detail::Colliders();
    for (Collider* collider : colliders) {
        if (!Accepts(*collider, layerMask, triggers))
            continue;
        if (const std::optional<detail::SweepHit> hit =
                detail::Sweep(moving, unit, maxDistance, collider->GetWorldShape()))
            hits.push_back(RaycastHit{Ref<Collider>(collider), hit->point, hit->normal, hit->distance});
    }
    // A stable sort keeps hits at equal distance in the order of the collider list.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

// Relies on the hits being sorted: with five hits and room for three, the nearest three are
// written and 3 is returned. Slots past the count keep their old contents.
int CopyInto(const std::vector<RaycastHit>& hits, std::span<RaycastHit> results)
{
    const std::size_t count = std::min(hits.size(), results.size());
    std::copy_n(hits.begin(), count, results.begin());
    return static_cast<int>(count);
}

// Leaves the caller's hit untouched when nothing was found.
bool First(const std::vector<RaycastHit>& hits, RaycastHit& hit)
{
    if (hits.empty())
        return false;
    hit = hits.front();
    return true;
}

} // namespace

bool Physics::GetQueriesHitTriggers() { return State().queriesHitTriggers; }

void Physics::SetQueriesHitTriggers(bool hit) { State().queriesHitTriggers = hit; }

// Writes both rows so the relation stays symmetric: layers 3 and 5 set bit 5 of row 3 and bit 3 of
// row 5. A bad layer changes nothing.
void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore)
{
    if (!ValidLayer(layer1) || !ValidLayer(layer2)) {
        Log::Error("Physics.IgnoreLayerCollision: layers are 0 to 31.");
        return;
    }
    auto set = [ignore](std::uint32_t& row, int bit) { row = ignore ? row | (1u << bit) : row & ~(1u << bit); };
    set(State().ignored[static_cast<std::size_t>(layer1)], layer2);
    set(State().ignored[static_cast<std::size_t>(layer2)], layer1);
}

// Reading one row is enough because IgnoreLayerCollision keeps the two in step.
bool Physics::GetIgnoreLayerCollision(int layer1, int layer2)
{
    if (!ValidLayer(layer1) || !ValidLayer(layer2))
        return false;
    return (State().ignored[static_cast<std::size_t>(layer1)] & (1u << layer2)) != 0;
}

// Zero radius and equal ends lead the sweep to its exact ray solutions, with no stepwise search.
bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers)
{
    return First(CastAll({ray.origin, ray.origin, 0.0f}, ray.direction, maxDistance, layerMask, triggers), hit);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers)
{
    return First(CastAll({origin, origin, 0.0f}, direction, maxDistance, layerMask, triggers), hit);
}

int Physics::RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance, int layerMask,
                             QueryTriggerInteraction triggers)
{
    return CopyInto(CastAll({ray.origin, ray.origin, 0.0f}, ray.direction, maxDistance, layerMask, triggers), results);
}

bool Physics::CapsuleCast(const Vector3& point1, const Vector3& point2, float radius, const Vector3& direction,
                          RaycastHit& hit, float maxDistance, int layerMask, QueryTriggerInteraction triggers)
{
    // A negative radius counts as 0, which sweeps the bare segment between the two points.
    return First(CastAll({point1, point2, std::max(radius, 0.0f)}, direction, maxDistance, layerMask, triggers), hit);
}

int Physics::CapsuleCastNonAlloc(const Vector3& point1, const Vector3& point2, float radius, const Vector3& direction,
                                 std::span<RaycastHit> results, float maxDistance, int layerMask,
                                 QueryTriggerInteraction triggers)
{
    return CopyInto(CastAll({point1, point2, std::max(radius, 0.0f)}, direction, maxDistance, layerMask, triggers),
                    results);
}

} // namespace engine
