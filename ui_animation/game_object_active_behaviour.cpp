// Showing or hiding one engine object as the state's record says.
#include "ui_animation/game_object_active_behaviour.h"

#include "engine/log.h"

#include <fmt/format.h>

namespace Corvane::StateActionGroup::Behaviour {

// Shows or hides one object in two halves: the behaviour holds the target and the record holds the
// flag. SAG::Switch attaches the new state's record with SetData and then calls Start, which
// passes the behaviour back to that record to be configured. Several states can therefore drive
// one object, each through its own record.
GameObjectActiveBehaviour::GameObjectActiveBehaviour(int id, engine::GameObject* target) : GOToActive(target)
{
    Id = id;
}

void GameObjectActiveBehaviour::Start()
{
    if (IBehaviourData* data = Data())
        data->ApplyToBehaviour(*this);
}

void GameObjectActiveBehaviour::Reflect(engine::FieldList<GameObjectActiveBehaviour>& fields)
{
    fields.Include<BehaviourBase>().Add("GOToActive", &GameObjectActiveBehaviour::GOToActive);
}

GameObjectActiveBehaviourData::GameObjectActiveBehaviourData(int targetId, bool active)
    : BehaviourDataBase(targetId), m_active(active)
{
}

void GameObjectActiveBehaviourData::ApplyToBehaviour(BehaviourBase& behaviour)
{
    // Records are matched to behaviours by Id alone, so the kind has to be checked here before
    // GOToActive can be reached.
    auto* own = dynamic_cast<GameObjectActiveBehaviour*>(&behaviour);
    if (own == nullptr) {
        engine::Log::Error(fmt::format(
            "GameObjectActiveBehaviourData for behaviour {0} is applied to a behaviour of another kind; it is skipped.",
            GetTargetId()));
        return;
    }
    if (engine::GameObject* target = own->GOToActive.Get())
        target->SetActive(m_active);
}

void GameObjectActiveBehaviourData::Reflect(engine::FieldList<GameObjectActiveBehaviourData>& fields)
{
    fields.Include<BehaviourDataBase>().Add("active", &GameObjectActiveBehaviourData::m_active);
}

} // namespace Corvane::StateActionGroup::Behaviour
