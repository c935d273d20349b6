// Switching a state-action group's state.
#include "ui_animation/sag.h"

namespace Corvane::StateActionGroup {

// Runs a group of behaviours through named states. Switch finds the state's records by name, exits
// the behaviours, then hands each one its record and starts it; the order matters because Start
// reads the record that SetData has just stored.
SAG::SAG() = default;

SAG::~SAG() = default;

const StateDataGroup* SAG::FindGroup(const std::string& stateName) const
{
    for (const auto& group : DataGroups) {
        if (group && group->StateName == stateName)
            return group.get();
    }
    return nullptr;
}

void SAG::Switch(const std::string& stateName)
{
    const StateDataGroup* group = FindGroup(stateName);
    if (group == nullptr)
        return;
    // Set before any behaviour runs, so a callback that asks for the active state already gets the
    // new name.
    m_activeStateName = stateName;
    // Showing an object runs its components' enable callbacks, and Lua among them may replace the lists: walk copies.
    const auto behaviours = Behaviours;
    const StateDataGroup state = *group;
    if (m_started) {
        for (const auto& behaviour : behaviours) {
            if (behaviour)
                behaviour->Exit();
        }
    }
    m_started = true;
    for (const auto& behaviour : behaviours) {
        if (!behaviour)
            continue;
        // A behaviour without a record here stays exited and keeps its earlier record.
        if (auto data = state.FindData(behaviour->Id)) {
            behaviour->SetData(std::move(data));
            behaviour->Start();
        }
    }
}

std::shared_ptr<StateActionGroup::Behaviour::BehaviourBase> SAG::FindBehaviourById(int id) const
{
    for (const auto& behaviour : Behaviours) {
        if (behaviour && behaviour->Id == id)
            return behaviour;
    }
    return nullptr;
}

void SAG::Reflect(engine::FieldList<SAG>& fields)
{
    fields.Add("Behaviours", &SAG::Behaviours).Add("DataGroups", &SAG::DataGroups);
}

} // namespace Corvane::StateActionGroup
