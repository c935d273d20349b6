// Protected calls from the host into Lua, and keeping the Lua stack balanced on the host side.
#pragma once

#include "lua_interop/error.h"
#include "lua_interop/fwd.h"

namespace interop::detail {

// Makes room for n more slots; throws LuaError when the stack cannot grow.
void EnsureStack(lua_State* L, int n);

// Restores the stack top when the scope ends, also when an exception leaves it; makes room for `slots` more
// values (Lua guarantees LUA_MINSTACK slots above a function's base, so a shallow stack needs no check).
class StackGuard {
public:
    explicit StackGuard(lua_State* L, int slots = 0) : m_L(L), m_top(lua_gettop(L))
    {
        if (m_top + slots > LUA_MINSTACK)
            EnsureStack(L, slots);
    }
    ~StackGuard() { lua_settop(m_L, m_top); }
    StackGuard(const StackGuard&) = delete;
    StackGuard& operator=(const StackGuard&) = delete;

    // The top it restores: what lua_gettop gave when the guard was made.
    int Top() const noexcept { return m_top; }

private:
    lua_State* m_L;
    int m_top;
};

// The message handler of protected calls from the host: keeps the traceback beside the message.
int AddTraceback(lua_State* L);

// Pushes the message handler that adds a traceback; returns its index, to be given to CallProtected.
int PushMessageHandler(lua_State* L);
// The same on a stack whose top is known to be `top`.
inline int PushMessageHandler(lua_State* L, int top)
{
    lua_pushcfunction(L, AddTraceback);
    return top + 1;
}

// The Lua error at the top of the stack (left by a failed load or call) as a LuaError; pops it.
LuaError PopError(lua_State* L);
[[noreturn]] void ThrowError(lua_State* L);

// lua_pcall of the function just below its nargs arguments, with the handler at `handler`.
// A Lua error becomes a LuaError with message and traceback; the error value is popped.
inline void CallProtected(lua_State* L, int handler, int nargs, int nresults)
{
    if (lua_pcall(L, nargs, nresults, handler) != LUA_OK) [[unlikely]]
        ThrowError(L);
}

} // namespace interop::detail
