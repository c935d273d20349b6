// LuaCollisionBinding: the object's collisions and triggers reach a LuaBinding's instance.
#pragma once

#include "lua_binding/lua_binding_companion.h"

#include "lua/lua_delegates.h"

namespace Corvane {

// "collision_enter" / "collision_exit"(instance, collision) and "trigger_enter" / "trigger_exit"(instance, other
// collider). The binding may be another object's: a document's "binding", or AssignLuaBinding from Lua. Documents:
// {"type": "LuaCollisionBinding", "fields": {"binding": {"ref": id}}} ("binding" optional).
class LuaCollisionBinding final : public LuaBindingCompanion {
public:
    // The companion's fields. Registered as "LuaCollisionBinding".
    static void Reflect(engine::FieldList<LuaCollisionBinding>& fields);

protected:
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionExit(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void LookUpMethods(const LuaBinding* binding) override;

private:
    LuaUtil::LuaCollisionEventFunction m_collisionEnter;
    LuaUtil::LuaCollisionEventFunction m_collisionExit;
    LuaUtil::NoneEventAction m_triggerEnter;
    LuaUtil::NoneEventAction m_triggerExit;
};

} // namespace Corvane
