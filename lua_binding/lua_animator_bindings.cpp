// The animator's companions: IK and root motion forwarded with the animator that raised them.
#include "lua_binding/lua_animator_bindings.h"

#include "engine/game_object.h"

namespace Corvane {

namespace {

// Passes the animator's IK and root-motion callbacks on to Lua methods found by name. In both
// classes Start stores the object's animator, LookUpMethods fills the action, and the engine
// callback hands the two to Forward.
engine::Ref<engine::Animator> AnimatorOf(const engine::Component& component)
{
    return engine::Ref<engine::Animator>(component.GetGameObject()->GetComponent<engine::Animator>());
}

} // namespace

void LuaAnimatorIKBinding::Start()
{
    // Taken before the base class starts, so the animator is in place for whatever that start sets
    // off.
    m_animator = AnimatorOf(*this);
    LuaBindingCompanion::Start();
}

void LuaAnimatorIKBinding::LookUpMethods(const LuaBinding* binding)
{
    // This action type carries the layer index; the root-motion one has no argument beyond the
    // animator.
    m_animatorIK = MethodOf<LuaUtil::IntEventAction>(binding, "animator_ik");
}

void LuaAnimatorIKBinding::OnAnimatorIK(int layerIndex)
{
    Forward(m_animatorIK, m_animator.Get(), layerIndex);
}

void LuaAnimatorIKBinding::Reflect(engine::FieldList<LuaAnimatorIKBinding>& fields)
{
    // The animator is no document field: Start finds it on the object.
    fields.Include<LuaBindingCompanion>();
}

void LuaAnimatorMoveBinding::Start()
{
    m_animator = AnimatorOf(*this);
    LuaBindingCompanion::Start();
}

void LuaAnimatorMoveBinding::LookUpMethods(const LuaBinding* binding)
{
    m_animatorMove = MethodOf<LuaUtil::NoneEventAction>(binding, "animator_move");
}

void LuaAnimatorMoveBinding::OnAnimatorMove() { Forward(m_animatorMove, m_animator.Get()); }

void LuaAnimatorMoveBinding::Reflect(engine::FieldList<LuaAnimatorMoveBinding>& fields)
{
    fields.Include<LuaBindingCompanion>();
}

} // namespace Corvane
