// LuaEnableBinding: forwards the object's enabling and disabling to the "enable" and "disable" of its Lua instance.
#pragma once

#include "lua_binding/lua_binding_companion.h"

#include "lua/lua_delegates.h"

namespace Corvane {

// The methods are looked up at start, so the enabling that comes with the first activation is not forwarded.
// "disable" only while the registry is up: at quit the Lua program has shut down first. Documents:
// {"type": "LuaEnableBinding", "fields": {"binding": {"ref": id}}} ("binding" optional).
class LuaEnableBinding final : public LuaBindingCompanion {
public:
    // The companion's fields. Registered as "LuaEnableBinding".
    static void Reflect(engine::FieldList<LuaEnableBinding>& fields);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void LookUpMethods(const LuaBinding* binding) override;

private:
    LuaUtil::LuaEventFunction m_enable;
    LuaUtil::LuaEventFunction m_disable;
};

} // namespace Corvane
