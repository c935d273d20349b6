// The native functions the host puts into the Lua environment: log redirection and the built-in modules.
#include "lua/lua_native_bridge.h"

#include "core/errors.h"

#include "lua_interop/chronos.h"
#include "lua_interop/guard.h"

#include "engine/log.h"

#include <lua.hpp>

#include <fmt/format.h>

#include <exception>
#include <stdexcept>

extern "C" int luaopen_cjson(lua_State* L);

namespace Corvane {

namespace {

// Lua-side errors of print: their text travels as a C++ exception, so that the guard raises it only after the
// frame that holds the collected text is gone.
class PrintError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string ErrorText(lua_State* L)
{
    const char* text = lua_tostring(L, -1);
    return text ? text : fmt::format("(error object is a {0} value)", luaL_typename(L, -1));
}

template <engine::LogType Type>
int Print(lua_State* L)
{
    std::string text;
    LuaNativeBridge::CollectLog(L, text);
    if constexpr (Type == engine::LogType::Error)
        text += '\n';
    engine::Log::Write(Type, std::move(text));
    return 0;
}

int SetLogGlobals(lua_State* L)
{
    lua_pushcfunction(L, &LuaNativeBridge::PrintI);
    lua_setglobal(L, "print");
    lua_pushcfunction(L, &LuaNativeBridge::PrintW);
    lua_setglobal(L, "warn");
    lua_pushcfunction(L, &LuaNativeBridge::PrintE);
    lua_setglobal(L, "error");
    return 0;
}

} // namespace

void LuaNativeBridge::OverrideLogFunction(lua_State* L)
{
    lua_pushcfunction(L, &SetLogGlobals);
    if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
        const std::string reason = ErrorText(L);
        lua_pop(L, 1);
        throw InvalidOperationException(fmt::format("Setting the Lua global print, warn or error failed: {0}", reason));
    }
}

void LuaNativeBridge::CollectLog(lua_State* L, std::string& text)
{
    text.clear();
    const int count = lua_gettop(L);
    // Read raw, so that no metamethod can raise a Lua error past the C++ frames here.
    lua_pushglobaltable(L);
    lua_pushliteral(L, "tostring");
    const bool found = lua_rawget(L, -2) == LUA_TFUNCTION;
    lua_remove(L, -2);
    if (!found)
        throw PrintError("can not get tostring in print:");
    const int tostring = lua_gettop(L);
    try {
        for (int i = 1; i <= count; ++i) {
            if (!lua_checkstack(L, 2))
                throw PrintError("stack overflow in print:");
            lua_pushvalue(L, tostring);
            lua_pushvalue(L, i);
            if (lua_pcall(L, 1, 1, 0) != LUA_OK)
                throw PrintError(ErrorText(L));
            std::size_t size = 0;
            const char* piece = lua_tolstring(L, -1, &size);
            if (piece)
                text.append(piece, size);
            lua_pop(L, 1);
            if (i < count)
                text += "    ";
        }
    } catch (const PrintError&) {
        throw;
    } catch (const std::exception& e) {
        throw PrintError(std::string("host exception in print:") + e.what());
    }
    lua_settop(L, count);
}

int LuaNativeBridge::PrintI(lua_State* L) { return interop::Guarded<&Print<engine::LogType::Log>>(L); }

int LuaNativeBridge::PrintW(lua_State* L) { return interop::Guarded<&Print<engine::LogType::Warning>>(L); }

int LuaNativeBridge::PrintE(lua_State* L) { return interop::Guarded<&Print<engine::LogType::Error>>(L); }

int LuaNativeBridge::LoadChronos(lua_State* L)
{
    interop::OpenChronos(L);
    return 1;
}

int LuaNativeBridge::LoadLuaCJson(lua_State* L) { return luaopen_cjson(L); }

} // namespace Corvane
