// How an event parameter's value goes to Lua: nil, an integer, a number, a string or the asset reference itself.
// Include in every file that hands such a value to Lua.
#pragma once

#include "core/event_instance.h"

#include "lua_interop/interop.h"

#include <type_traits>
#include <variant>

template <>
struct interop::Stack<Corvane::EventAsset::EventParam::Value> {
    static void Push(lua_State* L, const Corvane::EventAsset::EventParam::Value& value)
    {
        std::visit(
            [L](const auto& alternative) {
                using Alternative = std::remove_cvref_t<decltype(alternative)>;
                if constexpr (std::is_same_v<Alternative, std::monostate>)
                    lua_pushnil(L);
                else
                    Stack<Alternative>::Push(L, alternative);
            },
            value);
    }
};
