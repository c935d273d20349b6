// AnimationClip and AnimatorController: named records for animators and asset loads; nothing is sampled.
#pragma once

#include "engine/documents/field_list.h"
#include "engine/object.h"

#include <string>
#include <vector>

namespace engine {

// Documents: {"length": seconds, "frameRate": fps, "loop": bool}.
class AnimationClip final : public Object {
public:
    AnimationClip();
    ~AnimationClip() override;

    float GetLength() const { return m_length; }
    float GetFrameRate() const { return m_frameRate; }
    bool IsLooping() const { return m_loop; }

    static void Reflect(FieldList<AnimationClip>& fields);

private:
    float m_length = 0.0f;
    float m_frameRate = 60.0f;
    bool m_loop = false;
};

// Documents: {"clips": [{"guid": ...} or {"key": ...}, ...]}.
class AnimatorController final : public Object {
public:
    AnimatorController();
    ~AnimatorController() override;

    const std::vector<Ref<AnimationClip>>& GetAnimationClips() const { return m_clips; }

    static void Reflect(FieldList<AnimatorController>& fields);

private:
    std::vector<Ref<AnimationClip>> m_clips;
};

} // namespace engine
