// The one guard every C function called by Lua goes through: C++ exceptions become Lua errors.
#pragma once

#include "lua_interop/fwd.h"

namespace interop::detail {

// Records the exception being handled; call only from a catch block.
void StashException(lua_State* L) noexcept;

// Raises the recorded exception as a Lua error; does not return.
int RaiseStashed(lua_State* L);

// Runs body(L). An exception is caught and recorded, and only once the body's frame and the catch block
// are gone is it raised with lua_error, so the longjmp never skips a live C++ object.
template <class Body>
int Protect(lua_State* L, Body&& body)
{
    try {
        return body(L);
    } catch (...) {
        StashException(L);
    }
    return RaiseStashed(L);
}

} // namespace interop::detail

namespace interop {

// A lua_CFunction that runs F inside the guard: F may throw C++ exceptions.
template <int (*F)(lua_State*)>
int Guarded(lua_State* L)
{
    return detail::Protect(L, F);
}

} // namespace interop
