// What Lua code cannot reach of the layer's own userdata: sealed metatables, finalizers only the collector runs.
#pragma once

#include <string_view>

#include "lua_interop/fwd.h"

namespace interop::detail {

// Sets __metatable of the metatable at index to name: getmetatable then gives name, and setmetatable fails.
void SealMetatable(lua_State* L, int index, std::string_view name);

// True inside a __gc function that the collector called; false when Lua code calls it (debug.getmetatable(o).__gc),
// which must leave the object alone: C++ may be using it.
bool CalledByCollector(lua_State* L);

} // namespace interop::detail
