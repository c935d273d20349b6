// The animator's companions of a LuaBinding: its IK and root-motion callbacks reach the object's Lua instance.
#pragma once

#include "lua_binding/lua_binding_companion.h"

#include "lua/lua_delegates.h"

#include "engine/animation/animator.h"
#include "engine/object.h"

namespace Corvane {

// "animator_ik"(instance, animator, layer index) for each layer with an IK pass. Documents: {"type":
// "LuaAnimatorIKBinding"} ("binding" optional, as for every companion).
class LuaAnimatorIKBinding final : public LuaBindingCompanion {
public:
    // The companion's fields. Registered as "LuaAnimatorIKBinding".
    static void Reflect(engine::FieldList<LuaAnimatorIKBinding>& fields);

protected:
    // Also takes the object's animator.
    void Start() override;
    void OnAnimatorIK(int layerIndex) override;
    void LookUpMethods(const LuaBinding* binding) override;

private:
    engine::Ref<engine::Animator> m_animator;
    LuaUtil::IntEventAction m_animatorIK;
};

// "animator_move"(instance, animator) after each animator step. Like any behaviour with this callback it takes the
// root motion over: the animator leaves the transform to the Lua method. Documents: {"type":
// "LuaAnimatorMoveBinding"}.
class LuaAnimatorMoveBinding final : public LuaBindingCompanion {
public:
    // The companion's fields. Registered as "LuaAnimatorMoveBinding".
    static void Reflect(engine::FieldList<LuaAnimatorMoveBinding>& fields);

protected:
    // Also takes the object's animator.
    void Start() override;
    void OnAnimatorMove() override;
    void LookUpMethods(const LuaBinding* binding) override;

private:
    engine::Ref<engine::Animator> m_animator;
    LuaUtil::NoneEventAction m_animatorMove;
};

} // namespace Corvane
