// What a UI event hands to Lua beside the instance: nothing, a boolean, a text or an engine object (pointer data,
// a collider, an animator).
#pragma once

#include "lua_interop/invoke.h"

#include "engine/object.h"

#include <string>
#include <variant>

namespace Corvane::LuaUtil {

using EventPayload = std::variant<std::monostate, bool, std::string, engine::Object*>;

} // namespace Corvane::LuaUtil

// nil, a boolean, a string, or the object's userdata.
template <>
struct interop::Stack<Corvane::LuaUtil::EventPayload> {
    static void Push(lua_State* L, const Corvane::LuaUtil::EventPayload& payload)
    {
        std::visit(
            [L](const auto& value) {
                using V = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<V, std::monostate>)
                    lua_pushnil(L);
                else
                    Stack<V>::Push(L, value);
            },
            payload);
    }
};
