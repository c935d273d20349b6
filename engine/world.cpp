// The process-wide object state: the behaviour registry, the Start pass and the end-of-frame destroys.
#include "engine/world.h"

#include "engine/game_object.h"

namespace engine::detail {

namespace {

bool g_tearingDown = false;

} // namespace

World& GetWorld()
{
    static World world;
    return world;
}

BehaviourRegistry& Behaviours()
{
    static auto* const registry = new BehaviourRegistry();
    return *registry;
}

void RegisterBehaviour(Behaviour& behaviour)
{
    BehaviourRegistry& registry = Behaviours();
    BehaviourAccess::SetRegistryIndex(behaviour, registry.behaviours.size());
    registry.behaviours.push_back(&behaviour);
}

void UnregisterBehaviour(Behaviour& behaviour)
{
    BehaviourRegistry& registry = Behaviours();
    const std::size_t index = BehaviourAccess::RegistryIndex(behaviour);
    if (index >= registry.behaviours.size() || registry.behaviours[index] != &behaviour)
        return;
    // Left null rather than erased: a pass may be walking the list by index right now.
    registry.behaviours[index] = nullptr;
    ++registry.vacant;
    BehaviourAccess::ClearRegistryIndex(behaviour);
}

void CompactBehaviours()
{
    BehaviourRegistry& registry = Behaviours();
    if (registry.vacant == 0)
        return;
    std::size_t kept = 0;
    for (Behaviour* behaviour : registry.behaviours) {
        if (!behaviour)
            continue;
        BehaviourAccess::SetRegistryIndex(*behaviour, kept);
        registry.behaviours[kept++] = behaviour;
    }
    registry.behaviours.resize(kept);
    registry.vacant = 0;
}

void RunStartPass()
{
    // Walked by index: a Start may enable more behaviours, which start in this same pass.
    std::vector<Ref<Behaviour>>& pending = GetWorld().pendingStart;
    for (std::size_t i = 0; i < pending.size(); ++i) {
        Behaviour* behaviour = pending[i].Get();
        if (behaviour && !BehaviourAccess::IsStarted(*behaviour) && BehaviourAccess::IsLive(*behaviour))
            BehaviourAccess::CallStart(*behaviour);
    }
    pending.clear();
}

void CarryOutDestroys()
{
    World& world = GetWorld();
    g_tearingDown = true;
    // Teardown callbacks may destroy more; those join in the next round. Memory goes only after a whole round, so a
    // callback can still look at anything destroyed with it.
    while (!world.graveyard.empty()) {
        std::vector<std::unique_ptr<Object>> round;
        round.swap(world.graveyard);
        for (const std::unique_ptr<Object>& object : round)
            ObjectAccess::TearDown(*object);
    }
    g_tearingDown = false;
}

bool IsTearingDown() { return g_tearingDown; }

void CarryOutDestroysWithin(GameObject& root)
{
    World& world = GetWorld();
    std::vector<std::unique_ptr<Object>> within;
    for (std::unique_ptr<Object>& object : world.graveyard) {
        const auto* component = dynamic_cast<const Component*>(object.get());
        if (component && component->GetTransform()->IsChildOf(root.GetTransform()))
            within.push_back(std::move(object));
    }
    if (within.empty())
        return;
    std::erase(world.graveyard, nullptr);
    for (const std::unique_ptr<Object>& object : within)
        ObjectAccess::TearDown(*object);
}

} // namespace engine::detail
