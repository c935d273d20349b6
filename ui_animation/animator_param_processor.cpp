// Setting the stored parameter value on the animator, by the type the controller gives the parameter.
#include "ui_animation/animator_param_processor.h"

#include "core/errors.h"

#include "engine/log.h"

#include <fmt/format.h>

namespace Corvane::Common {

using engine::AnimatorControllerParameterType;

// Pairs an animator with one stored parameter value and writes it when Apply is called. The value
// carries a float, an integer and a boolean side by side, and the type that the controller
// declares for the parameter decides which is used. Both parts can also be filled from a document
// through Reflect.
AnimatorParamProcessor::AnimatorParamProcessor(engine::Animator* animator, const AnimatorParameterValue& value)
    : m_ani(animator), m_paramValue(value)
{
}

void AnimatorParamProcessor::Apply() const
{
    // The animator is looked up afresh on each call, as it may have gone since the processor was
    // made.
    engine::Animator* animator = m_ani.Get();
    if (animator == nullptr) {
        engine::Log::Error(fmt::format("AnimatorParamProcessor has no animator; parameter {0} is not set.",
                                       m_paramValue.NameHash));
        return;
    }
    // Every match, not the first: two names may share a hash.
    for (const auto& parameter : animator->GetParameters()) {
        // If no parameter has this hash, the loop ends with nothing set and nothing logged.
        if (parameter.nameHash != m_paramValue.NameHash)
            continue;
        // With fV 0.5 and iV 3 stored, a parameter declared as Int gets 3 and the 0.5 is ignored.
        switch (parameter.type) {
        case AnimatorControllerParameterType::Float:
            animator->SetFloat(m_paramValue.NameHash, m_paramValue.fV);
            break;
        case AnimatorControllerParameterType::Int:
            animator->SetInteger(m_paramValue.NameHash, m_paramValue.iV);
            break;
        case AnimatorControllerParameterType::Bool:
            animator->SetBool(m_paramValue.NameHash, m_paramValue.bV);
            break;
        case AnimatorControllerParameterType::Trigger:
            // A trigger takes no value: it is set even when bV is false.
            animator->SetTrigger(m_paramValue.NameHash);
            break;
        default:
            // Matches earlier in the list have already been set when this throws.
            throw ArgumentOutOfRangeException(
                fmt::format("Animator parameter type {0} is not supported.", static_cast<int>(parameter.type)));
        }
    }
}

void AnimatorParamProcessor::AnimatorParameterValue::Reflect(engine::FieldList<AnimatorParameterValue>& fields)
{
    fields.Add("NameHash", &AnimatorParameterValue::NameHash)
        .Add("fV", &AnimatorParameterValue::fV)
        .Add("iV", &AnimatorParameterValue::iV)
        .Add("bV", &AnimatorParameterValue::bV);
}

void AnimatorParamProcessor::Reflect(engine::FieldList<AnimatorParamProcessor>& fields)
{
    fields.Add("ani", &AnimatorParamProcessor::m_ani).Add("paramValue", &AnimatorParamProcessor::m_paramValue);
}

} // namespace Corvane::Common
