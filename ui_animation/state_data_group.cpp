// Looking up a state's record for one behaviour.
#include "ui_animation/state_data_group.h"

namespace Corvane::StateActionGroup {

// Finds a state's record by scanning in array order, passing over null entries. With targetIds 1,
// 2, 2, looking for 2 gives the second entry; the caller shares ownership of it.
std::shared_ptr<Behaviour::BehaviourDataBase> StateDataGroup::FindData(int targetId) const
{
    for (const auto& data : DataArray) {
        if (data && data->GetTargetId() == targetId)
            return data;
    }
    return nullptr;
}

void StateDataGroup::Reflect(engine::FieldList<StateDataGroup>& fields)
{
    fields.Add("StateName", &StateDataGroup::StateName).Add("DataArray", &StateDataGroup::DataArray);
}

} // namespace Corvane::StateActionGroup
