// Counts heap allocations: C++ operator new in the whole program, and the allocations of one Lua state.
#pragma once

#include <cstdint>

#include <lua.hpp>

namespace bench {

std::uint64_t CppAllocations();
// Routes L's allocator through a counter; LuaAllocations() then counts its new and grown blocks.
void CountLuaAllocations(lua_State* L);
std::uint64_t LuaAllocations();

} // namespace bench
