// LuaEmmyFunction: the two ways an editor-made reference reaches Lua.
#include "lua_binding/lua_emmy_function.h"

#include "core/errors.h"
#include "lua/lua_vm.h"

#include "lua_interop/interop.h"

#include "engine/game_object.h"

namespace Corvane::LuaBindingEvent {

// Calls the Lua function that a document names, either a global one with the event instance or a
// method of the bound table with that table as its argument. Invoke checks its preconditions in
// order and throws with the binding's object name, which is empty if there is no binding. A method
// found once is cached; a global is not.
std::string LuaEmmyFunction::BindingName() const
{
    const LuaBinding* binding = Binding.Get();
    return binding ? binding->GetGameObject()->GetName() : std::string();
}

void LuaEmmyFunction::Invoke(EventAsset::EventInstance* instance)
{
    LuaBinding* binding = Binding.Get();
    // The fast path skips the name lookup but reads the instance anew, so the cached function gets
    // the binding's current table.
    if (m_cachedLuaFunction && binding) {
        m_cachedLuaFunction.Call(binding->LuaInstance());
        return;
    }
    // Past this check a missing binding implies GlobalMethod, which is why the method path below
    // can dereference it.
    if (binding == nullptr && !GlobalMethod)
        throw InvalidOperationException("Event lua binding is null");
    if (LuaMethodName.empty())
        throw InvalidOperationException("Binding " + BindingName() + " method is null");
    if (GlobalMethod) {
        // Looked up on every call: the program may replace its global handlers.
        const auto function = LuaVM::Default()->Get<interop::Value>(LuaMethodName);
        if (!function.IsFunction())
            throw InvalidOperationException("Can not find method " + LuaMethodName + ", Binding : " + BindingName());
        function.As<interop::Function>().Call(instance);
        return;
    }
    const interop::Table& luaInstance = binding->LuaInstance();
    if (!luaInstance)
        throw InvalidOperationException("Binding " + BindingName() + " lua table instance is null");
    const auto method = luaInstance.Get<interop::Value>(LuaMethodName);
    if (!method.IsFunction())
        throw InvalidOperationException("Can not find method " + LuaMethodName + ", Binding : " + BindingName());
    // Stored only after the type check, so a failed lookup is tried again at the next call.
    m_cachedLuaFunction = method.As<interop::Function>();
    m_cachedLuaFunction.Call(luaInstance);
}

void LuaEmmyFunction::Reflect(engine::FieldList<LuaEmmyFunction>& fields)
{
    fields.Add("binding", &LuaEmmyFunction::Binding)
        .Add("luaMethodName", &LuaEmmyFunction::LuaMethodName)
        .Add("globalMethod", &LuaEmmyFunction::GlobalMethod);
}

void BindingEvent::Reflect(engine::FieldList<BindingEvent>& fields)
{
    fields.Add("function", &BindingEvent::Function).Add("param", &BindingEvent::Param);
}

} // namespace Corvane::LuaBindingEvent
