// Lua functions run as engine routines: the glue's bridge between Lua coroutines and engine::Routine.
#pragma once

#include "lua_interop/handle.h"

#include "engine/routine.h"

#include <memory>

namespace interop {
class State;
}

namespace Corvane {

// Lua's own coroutine functions, taken before the Lua program runs, so that it cannot swap them under the host.
struct LuaCoroutines {
    interop::Function create;
    interop::Function resume;
    interop::Function status;
    interop::Function traceback;

    static std::shared_ptr<const LuaCoroutines> Take(interop::State& lua);
};

// Runs the Lua function as a coroutine: each yield waits for the next frame, or, when it yields a number, that
// many seconds of game time. A Lua error ends the routine and is logged with the coroutine's traceback.
engine::Routine RunLuaRoutine(std::shared_ptr<const LuaCoroutines> lua, interop::Function body);

} // namespace Corvane
