// StateDataGroup: the records of one named state of a state-action group.
#pragma once

#include "ui_animation/sag_behaviour.h"
#include "ui_animation/sag_fields.h"

#include "engine/documents/field_list.h"

#include <memory>
#include <string>
#include <vector>

namespace Corvane::StateActionGroup {

// Documents: {"StateName": "On", "DataArray": [<records, each {"type": ..., ...}>]}.
struct StateDataGroup {
    std::string StateName;
    std::vector<std::shared_ptr<Behaviour::BehaviourDataBase>> DataArray;

    // The first record for the behaviour of that Id; null when there is none.
    std::shared_ptr<Behaviour::BehaviourDataBase> FindData(int targetId) const;

    // "StateName", "DataArray".
    static void Reflect(engine::FieldList<StateDataGroup>& fields);
};

} // namespace Corvane::StateActionGroup
