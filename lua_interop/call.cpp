// Protected calls from the host into Lua, and keeping the Lua stack balanced on the host side.
#include "lua_interop/call.h"

#include <string>

#include "lua_interop/error.h"
#include "lua_interop/guard.h"

namespace interop::detail {
namespace {

// The traceback travels beside the message: a message handler can return only one value.
const char kTracebackKey = 0;

int KeepTraceback(lua_State* L)
{
    if (!lua_isstring(L, 1)) {
        if (!luaL_callmeta(L, 1, "__tostring") || lua_type(L, -1) != LUA_TSTRING)
            lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
        lua_replace(L, 1);
    }
    luaL_traceback(L, L, nullptr, 1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kTracebackKey);
    lua_settop(L, 1);
    return 1;
}

} // namespace

int AddTraceback(lua_State* L)
{
    return Guarded<KeepTraceback>(L);
}

void EnsureStack(lua_State* L, int n)
{
    if (!lua_checkstack(L, n))
        throw LuaError("Lua stack overflow");
}

int PushMessageHandler(lua_State* L)
{
    lua_pushcfunction(L, AddTraceback);
    return lua_gettop(L);
}

LuaError PopError(lua_State* L)
{
    std::string message;
    std::size_t size = 0;
    if (const char* text = lua_tolstring(L, -1, &size))
        message.assign(text, size);
    else
        message = std::string("(error object is a ") + luaL_typename(L, -1) + " value)";
    std::string traceback;
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kTracebackKey) == LUA_TSTRING) {
        traceback = lua_tostring(L, -1);
        lua_pushnil(L);
        lua_rawsetp(L, LUA_REGISTRYINDEX, &kTracebackKey);
    }
    lua_pop(L, 2);
    return LuaError(std::move(message), std::move(traceback));
}

void ThrowError(lua_State* L)
{
    throw PopError(L);
}

} // namespace interop::detail
