// Animation clips as records: length, looping, events and root motion.
#include "engine/assets/animation_clip.h"

namespace engine {

// Binds the members of clips and their events to document keys. A clip's "events" field holds
// AnimationEvent records, so a new event member needs an entry in the event's own list before a
// document can set it.
void AnimationEvent::Reflect(FieldList<AnimationEvent>& fields)
{
    fields.Add("time", &AnimationEvent::time)
        .Add("functionName", &AnimationEvent::functionName)
        .Add("objectReferenceParameter", &AnimationEvent::objectReferenceParameter)
        .Add("intParameter", &AnimationEvent::intParameter)
        .Add("floatParameter", &AnimationEvent::floatParameter)
        .Add("stringParameter", &AnimationEvent::stringParameter);
}

AnimationClip::AnimationClip() : Object(std::string()) {}

AnimationClip::~AnimationClip() = default;

void AnimationClip::Reflect(FieldList<AnimationClip>& fields)
{
    // The strings are the document format: renaming a member is free, while renaming a key breaks
    // existing files.
    fields.Add("length", &AnimationClip::m_length)
        .Add("frameRate", &AnimationClip::m_frameRate)
        .Add("loop", &AnimationClip::m_loop)
        .Add("rootVelocity", &AnimationClip::m_rootVelocity)
        .Add("rootAngularVelocity", &AnimationClip::m_rootAngularVelocity)
        .Add("events", &AnimationClip::m_events);
}

} // namespace engine
