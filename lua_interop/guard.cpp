// The one guard every C function called by Lua goes through: C++ exceptions become Lua errors.
#include "lua_interop/guard.h"

#include <exception>
#include <string_view>

#include "lua_interop/state_core.h"
#include "lua_interop/error.h"

namespace interop::detail {
namespace {

// pendingArg for a Lua error passing back through a host frame: its message already says where it was raised.
constexpr int kAsRaised = -1;

void Keep(StateCore& core, std::string_view message, int arg) noexcept
{
    core.pendingArg = arg;
    try {
        core.pendingError.assign(message);
    } catch (...) {
        core.pendingError.clear(); // out of memory: RaiseStashed falls back to a fixed text
    }
}

} // namespace

void StashException(lua_State* L) noexcept
{
    StateCore& core = *CoreOf(L);
    try {
        throw;
    } catch (const ArgError& e) {
        Keep(core, e.what(), e.Index());
    } catch (const LuaError& e) {
        // The message alone: the handler of the outer protected call adds the traceback from its own frame.
        Keep(core, e.Message(), kAsRaised);
    } catch (const std::exception& e) {
        Keep(core, e.what(), 0);
    } catch (...) {
        Keep(core, "unknown C++ exception", 0);
    }
}

int RaiseStashed(lua_State* L)
{
    StateCore& core = *CoreOf(L);
    // Both are NUL-terminated; the length keeps a message's own NULs.
    std::string_view message = core.pendingError.empty() ? std::string_view("C++ exception") : std::string_view(core.pendingError);
    if (core.pendingArg > 0)
        return luaL_argerror(L, core.pendingArg, message.data());
    // Like Lua's own error(): a host failure names the Lua caller's file and line (nothing for a C caller).
    const bool asRaised = core.pendingArg == kAsRaised;
    if (!asRaised)
        luaL_where(L, 1);
    lua_pushlstring(L, message.data(), message.size());
    lua_concat(L, asRaised ? 1 : 2);
    return lua_error(L);
}

} // namespace interop::detail
