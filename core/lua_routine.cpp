// Lua functions run as engine routines, one resume per wait.
#include "core/lua_routine.h"

#include "engine_lua/lua_call_failure.h"

#include "lua_interop/interop.h"

#include "engine/log.h"

#include <string>

namespace Corvane {

// Drives a Lua function as an engine routine. Take gathers the Lua functions needed into one
// shared, read-only set; RunLuaRoutine creates a coroutine with it, resumes it once per turn of
// the loop and turns what it yields into an engine wait.
std::shared_ptr<const LuaCoroutines> LuaCoroutines::Take(interop::State& lua)
{
    return std::make_shared<const LuaCoroutines>(LuaCoroutines{
        lua.Get<interop::Function>("coroutine.create"), lua.Get<interop::Function>("coroutine.resume"),
        lua.Get<interop::Function>("coroutine.status"), lua.Get<interop::Function>("debug.traceback")});
}

engine::Routine RunLuaRoutine(std::shared_ptr<const LuaCoroutines> lua, interop::Function body)
{
    interop::Value coroutine;
    try {
        coroutine = lua->create.Call<interop::Value>(body);
    } catch (const interop::LuaError&) {
        LogLuaFailure();
        co_return;
    }
    while (true) {
        // An error inside the body comes back as a false first result with the error value second.
        const auto [ok, yielded] = lua->resume.CallMulti<bool, interop::Value>(coroutine);
        if (!ok) {
            const std::string message = yielded.IsString() ? yielded.As<std::string>() : "(no message)";
            engine::Log::Write(engine::LogType::Exception, "A Lua routine failed: " + message,
                               lua->traceback.Call<std::string>(coroutine));
            co_return;
        }
        // Tested before the wait: a body that returns 5 has finished, and must not be taken for
        // one that yields 5.
        if (lua->status.Call<std::string>(coroutine) == "dead")
            co_return;
        if (yielded.IsNumber())
            co_await engine::WaitForSeconds{yielded.As<float>()};
        else
            co_await engine::WaitForNextFrame{};
    }
}

} // namespace Corvane
