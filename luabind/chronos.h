// "chronos": a monotonic high-resolution clock for the Lua program.
#pragma once

#include "luabind/fwd.h"

namespace luabind {

// The module opener, for State::AddBuiltin("chronos", OpenChronos): returns the module table.
//   chronos.nanotime()  seconds (float) on a monotonic clock with nanosecond resolution; only differences mean anything
int OpenChronos(lua_State* L);

} // namespace luabind
