// "chronos": a monotonic high-resolution clock for the Lua program.
#include "lua_interop/chronos.h"

#include <chrono>

namespace interop {
namespace {

int NanoTime(lua_State* L)
{
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    lua_pushnumber(L, std::chrono::duration<lua_Number>(since).count());
    return 1;
}

} // namespace

int OpenChronos(lua_State* L)
{
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, NanoTime);
    lua_setfield(L, -2, "nanotime");
    return 1;
}

} // namespace interop
