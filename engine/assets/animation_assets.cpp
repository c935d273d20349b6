// Animation clips and animator controllers as plain records.
#include "engine/assets/animation_assets.h"

namespace engine {

// Registers what documents can set on these assets: length, frame rate and looping for a clip, and
// the list of clips for a controller; neither adds checks of its own.
AnimationClip::AnimationClip() : Object(std::string()) {}

AnimationClip::~AnimationClip() = default;

void AnimationClip::Reflect(FieldList<AnimationClip>& fields)
{
    fields.Add("length", &AnimationClip::m_length)
        .Add("frameRate", &AnimationClip::m_frameRate)
        .Add("loop", &AnimationClip::m_loop);
}

AnimatorController::AnimatorController() : Object(std::string()) {}

AnimatorController::~AnimatorController() = default;

void AnimatorController::Reflect(FieldList<AnimatorController>& fields)
{
    fields.Add("clips", &AnimatorController::m_clips);
}

} // namespace engine
