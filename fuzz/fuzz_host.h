// The whole host booted once per fuzz process: the sample game's data with the test Lua program, started through
// the real start-up until the Lua program runs.
#pragma once

#include "lua_interop/state.h"

namespace CorvaneFuzz {

// Boots on first use and returns the Lua environment; aborts when the start-up does not bring the program up.
interop::State& BootedHost();

// Runs one frame, then destroys the root objects of the active scene that were not there at boot, so that one
// input's objects neither pile up nor meet the next input's.
void EndInput();

} // namespace CorvaneFuzz
