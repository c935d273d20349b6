// AnimatorParamProcessor: one editor-configured step that sets one parameter of an animator to a stored value.
#pragma once

#include "engine/animation/animator.h"
#include "engine/documents/field_list.h"
#include "engine/object.h"

namespace Corvane::Common {

// Main thread only. Documents: {"ani": <animator>, "paramValue": {"NameHash": h, "fV": 0.5, "iV": 2, "bV": true}}.
class AnimatorParamProcessor {
public:
    struct AnimatorParameterValue {
        // engine::Animator::StringToHash of the parameter's name.
        int NameHash = 0;
        float fV = 0.0f;
        int iV = 0;
        bool bV = false;

        // "NameHash", "fV", "iV", "bV".
        static void Reflect(engine::FieldList<AnimatorParameterValue>& fields);
    };

    AnimatorParamProcessor() = default;
    AnimatorParamProcessor(engine::Animator* animator, const AnimatorParameterValue& value);

    engine::Animator* GetAnimator() const { return m_ani.Get(); }
    const AnimatorParameterValue& GetParamValue() const { return m_paramValue; }

    // Every parameter of the current controller whose hash is NameHash gets the value of its type (a trigger is
    // set). No match, or no controller, changes nothing; a missing or destroyed animator is logged as an error.
    // A parameter of a type the processor does not know throws ArgumentOutOfRangeException.
    void Apply() const;

    // "ani", "paramValue".
    static void Reflect(engine::FieldList<AnimatorParamProcessor>& fields);

private:
    engine::Ref<engine::Animator> m_ani;
    AnimatorParameterValue m_paramValue;
};

} // namespace Corvane::Common
