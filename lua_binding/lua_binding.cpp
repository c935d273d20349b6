// LuaBinding: wake creates the instance through the class's "new", the engine's callbacks reach its methods.
#include "lua_binding/lua_binding.h"

#include "lua_binding/lua_binding_data_fields.h"

#include "core/errors.h"
#include "core/host_service_manager.h"
#include "engine_lua/lua_call_failure.h"
#include "lua/lua_delegates.h"
#include "lua/lua_vm.h"

#include "engine/application.h"
#include "engine/documents/type_registry.h"
#include "engine/game_object.h"
#include "engine/log.h"

namespace Corvane {

using Common::HostServiceManager;

// Gives an engine object its Lua counterpart and forwards life-cycle callbacks to it. Awake loads
// the module, finds its class record, calls "new" and binds the result; later callbacks go through
// CallMethod, which needs both the instance and the class record. Bind and Sync copy the
// configured data into the instance. OnDestroy makes the last call and then lets the instance go.
LuaBinding::LuaBinding() = default;

LuaBinding::~LuaBinding() = default;

void LuaBinding::SetLuaClass(interop::Table luaClass)
{
    m_luaClass = std::move(luaClass);
    // Table and record change together; an empty table clears the record, and method lookups then
    // find nothing.
    m_cachedClass = m_luaClass ? LuaVM::GetLuaClass(m_luaClass) : nullptr;
}

std::string LuaBinding::ShortName(const std::string& luaFile)
{
    // In "ui.shop.ShopItem" the last dot is at 7, so the name starts at 8: "ShopItem". Without a
    // dot, npos + 1 wraps to 0 and the whole string is kept.
    std::string name = luaFile.substr(luaFile.rfind('.') + 1);
    if (const std::size_t slash = name.rfind('/'); slash != std::string::npos)
        name.erase(0, slash + 1);
    return name;
}

void LuaBinding::Awake()
{
    // A binding filled later through Bind gets no "awake" from here, since Bind does not call it.
    if (LuaFile.empty())
        return;
    CallLuaLogged([this] { CreateInstance(); });
    // When creation stopped before Bind, there is no instance and this does nothing.
    CallMethod("awake");
}

void LuaBinding::CreateInstance()
{
    LuaVM* lua = HostServiceManager::Get<LuaVM>(HostServiceManager::ServiceType::LUA_SERVICE);
    if (lua == nullptr)
        return; // the registry has logged the empty slot
    const std::vector<interop::Value> loaded = lua->LoadFileAtPath(LuaFile);
    if (loaded.empty() || !loaded.front().IsTable())
        return;
    // Must come before the lookup of "new", which goes through the record set here.
    SetLuaClass(loaded.front().As<interop::Table>());
    // The Lua program always declares its classes with "new"; anything else is its mistake, told once here.
    if (m_cachedClass == nullptr) {
        engine::Log::Error("LuaBinding " + LuaFile + ": the module is not a declared class.");
        return;
    }
    const auto& create = m_cachedClass->GetLuaMethod<LuaUtil::LuaBindingClassNew>("new");
    if (!create) {
        engine::Log::Error("LuaBinding " + LuaFile + ": the class has no \"new\".");
        return;
    }
    const interop::Value created = create(GetGameObject());
    if (!created.IsTable()) {
        engine::Log::Error("LuaBinding " + LuaFile + ": \"new\" returned no instance.");
        return;
    }
    const auto instance = created.As<interop::Table>();
    // Both names are in place before Bind applies the data: "ShopItem" here and "ui.shop.ShopItem"
    // below.
    instance.SetPath("name", ShortName(LuaFile));
    instance.SetPath("fullname", LuaFile);
    Bind(instance);
}

void LuaBinding::Bind(interop::Table instance)
{
    // Tested before anything is stored, so a refused call leaves the earlier instance bound.
    if (!instance)
        throw ArgumentException("LuaBinding.Bind needs an instance table.");
    m_luaInstance = std::move(instance);
    m_luaInstance.Set("__HostBinding", this);
    for (const auto& data : LuaData)
        data->ApplyToLuaInstance(m_luaInstance);
}

void LuaBinding::Sync()
{
    if (!engine::Application::IsPlaying() || !m_luaInstance)
        return;
    for (const auto& data : LuaData)
        data->ApplyToLuaInstance(m_luaInstance);
}

void LuaBinding::Start() { CallMethod("start"); }

void LuaBinding::OnRecycle() { CallMethod("recycle"); }

void LuaBinding::OnDestroy()
{
    // At quit the Lua program has shut down before the objects go: nothing of it is called then.
    if (!HostServiceManager::Initialized())
        return;
    // The order matters: "destroy" still needs the instance, which is dropped only afterwards, and
    // the data entries are torn down last.
    CallMethod("destroy");
    m_luaInstance = interop::Table();
    for (const auto& data : LuaData)
        data->Destroy();
}

void LuaBinding::CallMethod(const char* name) const
{
    if (!m_luaInstance)
        return;
    CallLuaLogged([&] {
        // The method comes from the class record, not the instance: an instance set without
        // SetLuaClass gets no calls.
        if (const auto& method = GetLuaMethod<LuaUtil::LuaEventFunction>(name))
            method(m_luaInstance);
    });
}

void LuaBinding::Reflect(engine::FieldList<LuaBinding>& fields)
{
    // Only the configuration is stored; class and instance are made anew at run time.
    fields.Add("luaFile", &LuaBinding::LuaFile).Add("luaData", &LuaBinding::LuaData);
}



} // namespace Corvane
