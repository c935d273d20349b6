// LuaEmmyFunction: an editor-made reference to a Lua method of a LuaBinding's instance, or to a global function;
// BindingEvent: such a reference with one fixed typed argument.
#pragma once

#include "lua_binding/lua_binding.h"

#include "core/event_instance.h"

#include "lua_interop/handle.h"

#include "engine/documents/field_list.h"
#include "engine/object.h"

#include <string>

namespace Corvane::LuaBindingEvent {

class LuaEmmyFunction {
public:
    engine::Ref<LuaBinding> Binding;
    // A plain key of the instance, or a global dotted path when GlobalMethod is set.
    std::string LuaMethodName;
    bool GlobalMethod = false;

    // Instance mode: the method, looked up once and kept, called with the binding's current instance only.
    // Global mode: the function at the path called with `instance` (the event asset). Throws
    // InvalidOperationException: "Event lua binding is null", "Binding <name> method is null", "Binding <name> lua
    // table instance is null", "Can not find method <method>, Binding : <name>"; a Lua error passes on.
    void Invoke(EventAsset::EventInstance* instance);

    // "binding", "luaMethodName", "globalMethod".
    static void Reflect(engine::FieldList<LuaEmmyFunction>& fields);

private:
    std::string BindingName() const;

    interop::Function m_cachedLuaFunction;
};

class BindingEvent {
public:
    LuaEmmyFunction Function;
    EventAsset::EventParam Param;

    // "function", "param".
    static void Reflect(engine::FieldList<BindingEvent>& fields);
};

} // namespace Corvane::LuaBindingEvent
