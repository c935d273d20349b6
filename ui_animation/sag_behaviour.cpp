// The serialised fields that every behaviour and every record has.
#include "ui_animation/sag_behaviour.h"

namespace Corvane::StateActionGroup::Behaviour {

void BehaviourDataBase::Reflect(engine::FieldList<BehaviourDataBase>& fields)
{
    fields.Add("targetId", &BehaviourDataBase::m_targetId);
}

void BehaviourBase::Reflect(engine::FieldList<BehaviourBase>& fields) { fields.Add("Id", &BehaviourBase::Id); }

} // namespace Corvane::StateActionGroup::Behaviour
