// LuaCollisionBinding: contacts forwarded to the binding's current instance.
#include "lua_binding/lua_collision_binding.h"

#include "lua_interop/interop.h"

#include "engine/physics/collider.h"
#include "engine/physics/collision.h"

namespace Corvane {

void LuaCollisionBinding::LookUpMethods(const LuaBinding* binding)
{
    m_collisionEnter = MethodOf<LuaUtil::LuaCollisionEventFunction>(binding, "collision_enter");
    m_collisionExit = MethodOf<LuaUtil::LuaCollisionEventFunction>(binding, "collision_exit");
    m_triggerEnter = MethodOf<LuaUtil::NoneEventAction>(binding, "trigger_enter");
    m_triggerExit = MethodOf<LuaUtil::NoneEventAction>(binding, "trigger_exit");
}

// The engine's record lives for the callback only: Lua gets a copy it may keep.
void LuaCollisionBinding::OnCollisionEnter(const engine::Collision& collision) { Forward(m_collisionEnter, collision); }

void LuaCollisionBinding::OnCollisionExit(const engine::Collision& collision) { Forward(m_collisionExit, collision); }

void LuaCollisionBinding::OnTriggerEnter(engine::Collider& other) { Forward(m_triggerEnter, &other); }

void LuaCollisionBinding::OnTriggerExit(engine::Collider& other) { Forward(m_triggerExit, &other); }

void LuaCollisionBinding::Reflect(engine::FieldList<LuaCollisionBinding>& fields)
{
    fields.Include<LuaBindingCompanion>();
}

} // namespace Corvane
