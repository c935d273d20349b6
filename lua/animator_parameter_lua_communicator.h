// AnimatorParameterLuaCommunicator: the Lua program drives its object's animator by parameter hashes and receives
// the animator's animation events through a table that describes every parameter.
#pragma once

#include "core/event_instance.h"

#include "lua_interop/handle.h"

#include "engine/animation/animator.h"
#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/object.h"

#include <functional>
#include <memory>
#include <string>

namespace Corvane::LuaUtil {

// Main thread only. Wake gives the object a private copy of its override controller, so clip changes stay on this
// object, and publishes ParameterSummary: per parameter name a table {type = 1 float, 2 int, 3 bool, 4 trigger,
// hash = the name's hash}; the Lua program adds its animation-event handlers to the same table by event name.
// Without an animator the wake logs an error and every operation throws InvalidOperationException; with a controller
// that is no override controller there is no private copy and ChangeClip throws. Documents:
// {"type": "AnimatorParameterLuaCommunicator"}.
class AnimatorParameterLuaCommunicator : public engine::Behaviour {
public:
    AnimatorParameterLuaCommunicator();
    ~AnimatorParameterLuaCommunicator() override;

    engine::Animator* GetAnimator() const { return m_animator.Get(); }
    const interop::Table& ParameterSummary() const { return m_parameterSummary; }

    void Play(int nameHash, int layer);
    void CrossFade(int nameHash, float transitionDuration, int layer);
    float GetFloat(int nameHash);
    int GetInteger(int nameHash);
    bool GetBool(int nameHash);
    void SetFloat(int nameHash, float value);
    void SetInteger(int nameHash, int value);
    void SetBool(int nameHash, bool value);
    void SetTrigger(int nameHash);
    void ResetTrigger(int nameHash);
    // The animator plays this controller from now on; the private copy is not used again.
    void ChangeAnimatorController(engine::RuntimeAnimatorController* controller);
    // Replaces the clip of that name in the animator's override controller (a warning when it plays none of that
    // name).
    void ChangeClip(const std::string& clipName, engine::AnimationClip* clip);
    int GetLayerCurrentStateNameHash(int layerIndex);
    // ParameterSummary[evt.EventName](ParameterSummary, evt.Value) when that entry is a function; a missing or
    // destroyed event logs "Animation Event Instance Is Null." and the object's name. A Lua error is logged with its
    // traceback.
    void OnEvent(EventAsset::EventInstance* evt);

    // Both communicators' document names. Repeated calls do nothing.
    static void RegisterTypes();

protected:
    void Awake() override;
    // "OnEvent" clip events, with the event asset they carry.
    bool OnAnimationEvent(const engine::AnimationEvent& event) override;

    engine::Animator& RequireAnimator() const;

private:
    void MakePrivateController(engine::Animator& animator);
    void PublishParameters(engine::Animator& animator);

    engine::Ref<engine::Animator> m_animator;
    std::unique_ptr<engine::AnimatorOverrideController> m_privateController;
    interop::Table m_parameterSummary;
};

// Hands the animator's root motion to a Lua callback instead of the transform. Documents:
// {"type": "AnimatorParameterLuaCommunicator_RootMotionControl"}.
class AnimatorParameterLuaCommunicator_RootMotionControl final : public AnimatorParameterLuaCommunicator {
public:
    // (position delta, rotation delta) of one animator step.
    using OnRootMotionUpdate = std::function<void(engine::Vector3, engine::Quaternion)>;

    // Sets the animator's apply-root-motion flag and keeps the callback (empty clears it).
    void SetRootMotionActivate(bool activate, OnRootMotionUpdate rootMotionUpdate);

protected:
    void OnAnimatorMove() override;

private:
    OnRootMotionUpdate m_rootMotionUpdate;
};

} // namespace Corvane::LuaUtil
