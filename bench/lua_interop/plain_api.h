// The baseline: the same functions and classes bound by hand on the plain Lua C API, doing the same checks.
#pragma once

#include <lua.hpp>

#include "bench/lua_interop/bench_types.h"

namespace bench {

// Registers the global table "Plain" with Add, Triple, MakeVec, and the classes of Counter, Base and Derived.
void RegisterPlain(lua_State* L);

// Pushes the one userdata of a counter / a derived object (made on first use, kept in the registry).
void PushPlainCounter(lua_State* L, Counter& counter);
void PushPlainDerived(lua_State* L, Derived& derived);

} // namespace bench
