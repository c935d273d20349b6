// Conversions between host values and the Lua stack: the shared checks and messages.
#include "lua_interop/stack.h"

#include <fmt/format.h>

namespace interop::detail {

// Backs the inline conversions with their slower number checks and their error texts. Failures
// leave as ArgError carrying the argument index, and type mismatches name the actual value through
// its metatable's __name when that is a non-empty string.
std::string TypeName(lua_State* L, int index)
{
    if (lua_type(L, index) == LUA_TNONE)
        return "no value";
    std::string name;
    // A missing field pushes nothing, so the pop belongs inside this branch.
    if (int type = luaL_getmetafield(L, index, "__name"); type != LUA_TNIL) {
        if (type == LUA_TSTRING)
            name = lua_tostring(L, -1);
        lua_pop(L, 1);
    }
    if (!name.empty())
        return name;
    if (lua_type(L, index) == LUA_TLIGHTUSERDATA)
        return "light userdata";
    return luaL_typename(L, index);
}

void ThrowTypeError(lua_State* L, int index, std::string_view expected)
{
    throw ArgError(index, fmt::format("{} expected, got {}", expected, TypeName(L, index)));
}

void ThrowOutOfRange(int index)
{
    throw ArgError(index, "integer out of range");
}

lua_Integer CheckIntegerSlow(lua_State* L, int index)
{
    // Tested first because lua_tointegerx would also convert strings: "3" is refused, 3.0 gives 3,
    // and 3.5 fails below.
    if (lua_type(L, index) != LUA_TNUMBER)
        ThrowTypeError(L, index, "integer");
    int isInteger = 0;
    lua_Integer value = lua_tointegerx(L, index, &isInteger);
    if (!isInteger)
        throw ArgError(index, "number has no integer representation");
    return value;
}

// Rates 3 as 2, 3.0 as 1, and 3.5 or "3" as 0.
int MatchInteger(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TNUMBER)
        return 0;
    if (lua_isinteger(L, index))
        return 2;
    int isInteger = 0;
    lua_tointegerx(L, index, &isInteger);
    return isInteger ? 1 : 0;
}

} // namespace interop::detail
