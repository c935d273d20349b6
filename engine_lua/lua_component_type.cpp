// Component types named from Lua: class tables through the binding layer's class records, names through the
// engine's registry of component types.
#include "engine_lua/lua_component_type.h"

#include "engine/built_in/built_in_types.h"

#include <fmt/format.h>

#include <optional>
#include <stdexcept>
#include <typeindex>
#include <utility>

namespace Corvane::EngineLua {

// Turns a Lua argument into a component type that can be tested for and perhaps created.
// Stack::Check sends a string to FromName and a class table to FromClass; both end in this
// constructor with a name, an instance test and a registry entry. The entry may be null for a
// class, which leaves the type usable in lookups only.
LuaComponentType::LuaComponentType(std::string name, engine::GameObject::ComponentTest test,
                                   const engine::ComponentType* registered)
    : m_name(std::move(name)), m_test(std::move(test)), m_registered(registered)
{
}

LuaComponentType LuaComponentType::FromClass(const interop::HostClass& cls)
{
    engine::GameObject::ComponentTest test = cls.InstanceTest<engine::Component>();
    if (!test)
        throw std::invalid_argument(fmt::format("{} is no component class", cls.Name()));
    // The built-in types have to be in the registry before Find looks there; a null result is
    // kept, and Create reports it later.
    engine::RegisterBuiltInTypes();
    return LuaComponentType(cls.Name(), std::move(test), engine::ComponentTypes::Find(std::type_index(cls.Type())));
}

LuaComponentType LuaComponentType::FromName(std::string_view name)
{
    engine::RegisterBuiltInTypes();
    const engine::ComponentType* registered = engine::ComponentTypes::Find(name);
    if (registered == nullptr)
        throw std::invalid_argument(fmt::format("no component type is named '{}'", name));
    // The test captures the registry entry's pointer, not the entry, so the entry must outlive
    // this object and its copies.
    return LuaComponentType(std::string(name),
                            [registered](const engine::Component& component) { return registered->IsInstance(component); },
                            registered);
}

std::unique_ptr<engine::Component> LuaComponentType::Create() const
{
    if (m_registered == nullptr)
        throw std::runtime_error(fmt::format("{} cannot be added: it is no component type that can be made", m_name));
    return m_registered->Create();
}

} // namespace Corvane::EngineLua

Corvane::EngineLua::LuaComponentType interop::Stack<Corvane::EngineLua::LuaComponentType>::Check(lua_State* L, int index)
{
    using Corvane::EngineLua::LuaComponentType;
    try {
        if (lua_type(L, index) == LUA_TSTRING)
            return LuaComponentType::FromName(Stack<std::string>::Check(L, index));
        if (std::optional<HostClass> cls = HostClass::FromTable(L, index))
            return LuaComponentType::FromClass(*cls);
    } catch (const std::invalid_argument& e) {
        // Adds the argument's index, so that Lua reports a bad argument instead of a bare C++
        // exception.
        throw detail::ArgError(index, e.what());
    }
    detail::ThrowTypeError(L, index, "component class or type name");
}

int interop::Stack<Corvane::EngineLua::LuaComponentType>::Match(lua_State* L, int index)
{
    // Looks at the argument's form only: an unknown name still scores 2 and fails later in Check.
    // The number 5 scores 0, since lua_type does not treat it as a string.
    return lua_type(L, index) == LUA_TSTRING || HostClass::FromTable(L, index) ? 2 : 0;
}
