// LuaEnableBinding: enable and disable reach the binding's current instance.
#include "lua_binding/lua_enable_binding.h"

#include "core/host_service_manager.h"

namespace Corvane {

// Passes enabling and disabling on to two Lua methods: LookUpMethods stores them from the binding,
// and the two callbacks hand the stored delegates to Forward without looking anything up, so the
// lookup must come first.
void LuaEnableBinding::LookUpMethods(const LuaBinding* binding)
{
    m_enable = MethodOf<LuaUtil::LuaEventFunction>(binding, "enable");
    m_disable = MethodOf<LuaUtil::LuaEventFunction>(binding, "disable");
}

void LuaEnableBinding::OnEnable() { Forward(m_enable); }

void LuaEnableBinding::OnDisable()
{
    if (Common::HostServiceManager::Initialized())
        Forward(m_disable);
}

void LuaEnableBinding::Reflect(engine::FieldList<LuaEnableBinding>& fields)
{
    fields.Include<LuaBindingCompanion>();
}

} // namespace Corvane
