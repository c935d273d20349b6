// LuaEnableBinding: enable and disable reach the binding's current instance.
#include "lua_binding/lua_enable_binding.h"

#include "core/host_service_manager.h"
#include "engine_lua/lua_call_failure.h"

#include "engine/documents/type_registry.h"
#include "engine/game_object.h"

namespace Corvane {

void LuaEnableBinding::Awake() { m_binding = engine::Ref<LuaBinding>(GetGameObject()->GetComponent<LuaBinding>()); }

void LuaEnableBinding::Start() { AssignLuaBinding(m_binding.Get()); }

void LuaEnableBinding::AssignLuaBinding(LuaBinding* binding)
{
    m_binding = engine::Ref<LuaBinding>(binding);
    m_enable = binding ? binding->GetLuaMethod<LuaUtil::LuaEventFunction>("enable") : nullptr;
    m_disable = binding ? binding->GetLuaMethod<LuaUtil::LuaEventFunction>("disable") : nullptr;
}

void LuaEnableBinding::OnEnable() { Call(m_enable); }

void LuaEnableBinding::OnDisable()
{
    if (Common::HostServiceManager::Initialized())
        Call(m_disable);
}

void LuaEnableBinding::Call(const LuaUtil::LuaEventFunction& method) const
{
    const LuaBinding* binding = m_binding.Get();
    if (!method || binding == nullptr || !binding->LuaInstance())
        return;
    CallLuaLogged([&] { method(binding->LuaInstance()); });
}



} // namespace Corvane
