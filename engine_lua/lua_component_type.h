// A component type as a Lua program names it: by its class table (Engine.Image, Corvane.Asset.AutoRecycle) or by the
// name documents give it ("Image", "AutoRecycle"); what run-time component lookups and additions from Lua take.
#pragma once

#include "lua_interop/interop.h"

#include "engine/component.h"
#include "engine/documents/type_registry.h"
#include "engine/game_object.h"

#include <memory>
#include <string>
#include <string_view>

namespace Corvane::EngineLua {

class LuaComponentType {
public:
    // A registered Lua class of a component: its objects, and those of its derived classes, match, as C++'s
    // dynamic_cast sees them. Throws std::invalid_argument for a class that is no component.
    static LuaComponentType FromClass(const interop::HostClass& cls);
    // A component type registered under that name for documents. Throws std::invalid_argument for an unknown name.
    static LuaComponentType FromName(std::string_view name);

    // How Lua names it, for messages.
    const std::string& Name() const { return m_name; }
    const engine::GameObject::ComponentTest& Test() const { return m_test; }
    // A new component of the type. Throws std::runtime_error for a type that cannot be made (an abstract class, or
    // one no document can name).
    std::unique_ptr<engine::Component> Create() const;

private:
    LuaComponentType(std::string name, engine::GameObject::ComponentTest test, const engine::ComponentType* registered);

    std::string m_name;
    engine::GameObject::ComponentTest m_test;
    const engine::ComponentType* m_registered;
};

} // namespace Corvane::EngineLua

// A class table or a type name as an argument; anything else, an unknown name or a class that is no component is a
// bad argument.
template <>
struct interop::Stack<Corvane::EngineLua::LuaComponentType> {
    static Corvane::EngineLua::LuaComponentType Check(lua_State* L, int index);
    static int Match(lua_State* L, int index);
};
