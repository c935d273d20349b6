// Lua registration of LuaBinding and of the class record it hands out.
#include "lua_binding/lua_binding.h"
#include "lua_binding/lua_enable_binding.h"

#include "engine_lua/engine_lifetime.h"

#include "lua_interop/interop.h"

namespace Corvane {

// Makes three types known to Lua: the class record, the binding component that returns it through
// CachedClass, and the enable-forwarding component. The strings after the member pointers are
// descriptions of what a script calls or reads. It works only on the state passed in, so each Lua
// state needs its own call.
void RegisterLuaBinding(interop::State& lua)
{
    using LuaUtil::LuaClassCache;
    // Only the class table is exposed from the record; its other members, if a script needs them,
    // have to be added here.
    interop::Class<LuaClassCache::LuaClass>(lua, "Corvane.LuaUtil.LuaClassCache.LuaClass",
                                            "the record of one declared Lua class")
        .Property("ClassMetaTable", &LuaClassCache::LuaClass::ClassMetaTable, "record.ClassMetaTable: the class table");

    // LuaInstance and LuaClass are given a getter and a setter, CachedClass a getter alone, so a
    // script changes the record only by assigning LuaClass.
    interop::Class<LuaBinding, engine::Behaviour>(lua, "Corvane.LuaBinding",
                                                  "the component that owns an engine object's Lua instance")
        .Method("Start", &LuaBinding::Start, "binding:Start(): calls the instance's \"start\" if the class has one")
        .Method("OnRecycle", &LuaBinding::OnRecycle,
                "binding:OnRecycle(): calls the instance's \"recycle\" if the class has one")
        .Method("Bind", &LuaBinding::Bind,
                "binding:Bind(instance): makes the table this binding's instance, writes instance.__HostBinding and "
                "the binding data into it; an error for nil")
        .Method("Sync", &LuaBinding::Sync, "binding:Sync(): writes the binding data again (while playing)")
        .Property("LuaInstance", &LuaBinding::LuaInstance, &LuaBinding::SetLuaInstance,
                  "binding.LuaInstance: the bound instance table, or nil")
        .Property("LuaClass", &LuaBinding::LuaClass, &LuaBinding::SetLuaClass,
                  "binding.LuaClass: the class table; setting it also sets CachedClass")
        .Property("CachedClass", &LuaBinding::CachedClass,
                  "binding.CachedClass (read-only): the class record, or nil for a table never declared as a class");

    // Registered without members of its own: a script sees the type and what engine::Behaviour
    // offers.
    interop::Class<LuaEnableBinding, engine::Behaviour>(
        lua, "Corvane.LuaEnableBinding", "forwards enabling and disabling to the instance's \"enable\" and \"disable\"");
}

} // namespace Corvane
