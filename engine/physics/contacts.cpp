// The contact step: overlapping pairs found from the current poses, compared with the last step's, and enter, stay
// and exit delivered in a fixed order.
#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider_registry.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/world.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace engine::detail {

namespace {

// The first collider was made before the second, so pairs sort by their instance ids.
struct Pair {
    std::int64_t first = 0;
    std::int64_t second = 0;
    Ref<Collider> a;
    Ref<Collider> b;
    bool trigger = false;
    ShapeContact contact; // normal from b towards a
};

struct LiveCollider {
    Collider* collider;
    WorldShape shape;
    Bounds bounds;
    Rigidbody* body;
    int layer;
};

std::vector<Pair>& Previous()
{
    static std::vector<Pair> pairs;
    return pairs;
}

std::optional<Pair> PairOf(const LiveCollider& a, const LiveCollider& b)
{
    if (!a.body && !b.body)
        return std::nullopt; // two static colliders never meet
    if (a.body && a.body == b.body)
        return std::nullopt; // parts of one body
    if (Physics::GetIgnoreLayerCollision(a.layer, b.layer))
        return std::nullopt;
    const bool trigger = a.collider->IsTrigger() || b.collider->IsTrigger();
    const bool moving = (a.body && !a.body->IsKinematic()) || (b.body && !b.body->IsKinematic());
    if (!trigger && !moving)
        return std::nullopt;
    if (!a.bounds.Intersects(b.bounds))
        return std::nullopt;
    const std::optional<ShapeContact> contact = Contact(a.shape, b.shape);
    if (!contact)
        return std::nullopt;
    return Pair{a.collider->GetInstanceID(), b.collider->GetInstanceID(), Ref<Collider>(a.collider),
                Ref<Collider>(b.collider), trigger, *contact};
}

std::vector<Pair> CurrentPairs()
{
    std::vector<LiveCollider> live;
    for (Collider* collider : Colliders()) {
        if (collider->IsLive())
            live.push_back({collider, collider->GetWorldShape(), {}, collider->GetAttachedRigidbody(),
                            collider->GetGameObject()->GetLayer()});
    }
    for (LiveCollider& entry : live)
        entry.bounds = BoundsOf(entry.shape);
    std::vector<Pair> pairs;
    for (std::size_t i = 0; i < live.size(); ++i) {
        for (std::size_t j = i + 1; j < live.size(); ++j) {
            if (std::optional<Pair> pair = PairOf(live[i], live[j]))
                pairs.push_back(std::move(*pair));
        }
    }
    return pairs;
}

// The behaviours of the collider's object, then those of its rigid body's object when that is another one.
void DeliverSide(Collider& self, Collider& other, const Pair& pair, ContactPhase phase, bool selfIsFirst)
{
    std::vector<Ref<GameObject>> recipients{Ref<GameObject>(self.GetGameObject())};
    if (Rigidbody* body = self.GetAttachedRigidbody(); body && body->GetGameObject() != self.GetGameObject())
        recipients.emplace_back(body->GetGameObject());
    const Ref<Collider> otherRef(&other);
    const Collision collision(&other, ContactPoint{pair.contact.point,
                                                   selfIsFirst ? pair.contact.normal : Vector3(-pair.contact.normal), 0.0f,
                                                   Ref<Collider>(&self), otherRef});
    for (const Ref<GameObject>& recipient : recipients) {
        GameObject* object = recipient.Get();
        if (!object || !otherRef)
            continue;
        ForEachLiveBehaviour(*object, [&](Behaviour& behaviour) {
            if (Collider* target = otherRef.Get(); target && pair.trigger)
                BehaviourAccess::CallOnTrigger(behaviour, phase, *target);
            else if (target)
                BehaviourAccess::CallOnCollision(behaviour, phase, collision);
        });
    }
}

// Both sides, the first collider's first; a side destroyed meanwhile gets nothing and tells nothing.
void Deliver(const Pair& pair, ContactPhase phase)
{
    Collider* a = pair.a.Get();
    Collider* b = pair.b.Get();
    if (!a || !b)
        return;
    DeliverSide(*a, *b, pair, phase, true);
    a = pair.a.Get();
    b = pair.b.Get();
    if (a && b)
        DeliverSide(*b, *a, pair, phase, false);
}

bool Before(const Pair& x, const Pair& y) { return x.first != y.first ? x.first < y.first : x.second < y.second; }

} // namespace

void RunContactStep()
{
    std::vector<Pair> current = CurrentPairs();
    const std::vector<Pair> previous = std::move(Previous());
    Previous() = current;

    std::vector<const Pair*> exits;
    std::vector<const Pair*> enters;
    std::vector<const Pair*> stays;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < previous.size() || j < current.size()) {
        if (j == current.size() || (i < previous.size() && Before(previous[i], current[j]))) {
            exits.push_back(&previous[i++]);
        } else if (i == previous.size() || Before(current[j], previous[i])) {
            enters.push_back(&current[j++]);
        } else if (previous[i].trigger != current[j].trigger) {
            exits.push_back(&previous[i++]); // a trigger became solid, or the other way: it ends and begins
            enters.push_back(&current[j++]);
        } else {
            ++i;
            stays.push_back(&current[j++]);
        }
    }
    for (const Pair* pair : exits)
        Deliver(*pair, ContactPhase::Exit);
    for (const Pair* pair : enters)
        Deliver(*pair, ContactPhase::Enter);
    for (const Pair* pair : stays)
        Deliver(*pair, ContactPhase::Stay);
}

} // namespace engine::detail
