// "chronos": a monotonic high-resolution clock for the Lua program.
#pragma once

#include "lua_interop/fwd.h"

namespace interop {

// The module opener, for State::AddBuiltin("chronos", OpenChronos): returns the module table.
//   chronos.nanotime()  seconds (float) on a monotonic clock with nanosecond resolution; only differences mean anything
int OpenChronos(lua_State* L);

} // namespace interop
