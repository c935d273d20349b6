// SAG: a state-action group, one fixed list of behaviours and per named state a group of records that configure
// them; switching a state exits every behaviour and starts each one that the state has a record for.
#pragma once

#include "ui_animation/sag_behaviour.h"
#include "ui_animation/state_data_group.h"

#include "engine/behaviour.h"
#include "engine/documents/field_list.h"

#include <memory>
#include <string>
#include <vector>

namespace Corvane::StateActionGroup {

// Main thread only. Documents: {"type": "SAG", "Behaviours": [...], "DataGroups": [...]}.
class SAG final : public engine::Behaviour {
public:
    SAG();
    ~SAG() override;

    // The first group named `stateName` becomes the active state: after the first switch every behaviour is
    // exited, in order; then each behaviour with a record in the group gets it and is started. A name without a
    // group changes nothing. Switching to the active state again restarts it.
    void Switch(const std::string& stateName);

    const std::string& GetActiveStateName() const { return m_activeStateName; }
    void SetActiveStateName(const std::string& stateName) { Switch(stateName); }

    // The first behaviour of that Id; null when there is none.
    std::shared_ptr<StateActionGroup::Behaviour::BehaviourBase> FindBehaviourById(int id) const;

    // In the order they are exited and started.
    std::vector<std::shared_ptr<StateActionGroup::Behaviour::BehaviourBase>> Behaviours;
    // Looked up by name in this order.
    std::vector<std::shared_ptr<StateDataGroup>> DataGroups;

    // "Behaviours", "DataGroups". Registered as "SAG".
    static void Reflect(engine::FieldList<SAG>& fields);

private:
    const StateDataGroup* FindGroup(const std::string& stateName) const;

    bool m_started = false;
    std::string m_activeStateName;
};

} // namespace Corvane::StateActionGroup
