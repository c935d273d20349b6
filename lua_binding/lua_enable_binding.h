// LuaEnableBinding: forwards the object's enabling and disabling to the "enable" and "disable" of its Lua instance.
#pragma once

#include "lua_binding/lua_binding.h"
#include "lua/lua_delegates.h"

#include "engine/behaviour.h"
#include "engine/object.h"

namespace Corvane {

// The methods are looked up at start, so the enabling that comes with the first activation is not forwarded.
// Documents: {"type": "LuaEnableBinding"}.
class LuaEnableBinding final : public engine::Behaviour {
public:
    // Stores the binding whose instance receives the calls and looks its methods up again.
    void AssignLuaBinding(LuaBinding* binding);

    // Registered as "LuaEnableBinding".

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Call(const LuaUtil::LuaEventFunction& method) const;

    engine::Ref<LuaBinding> m_binding;
    LuaUtil::LuaEventFunction m_enable;
    LuaUtil::LuaEventFunction m_disable;
};

} // namespace Corvane
