// Lua registration of the routine runner: routines are Lua functions run as coroutines, one step per frame.
#include "core/global_coroutine_runner_service.h"

#include "lua/lua_error_log.h"

#include "lua_interop/interop.h"

#include "engine/log.h"

#include <memory>

namespace Corvane {

namespace {

// Lua's own coroutine functions, taken before the Lua program runs, so that it cannot swap them under the host.
struct LuaCoroutines {
    interop::Function create;
    interop::Function resume;
    interop::Function status;
    interop::Function traceback;
};

// Runs the Lua function as a coroutine: each yield waits for the next frame, or, when it yields a number, that
// many seconds of game time. A Lua error ends the routine and is logged with the coroutine's traceback.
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
        const auto [ok, yielded] = lua->resume.CallMulti<bool, interop::Value>(coroutine);
        if (!ok) {
            const std::string message = yielded.IsString() ? yielded.As<std::string>() : "(no message)";
            engine::Log::Write(engine::LogType::Exception, "A Lua routine failed: " + message,
                               lua->traceback.Call<std::string>(coroutine));
            co_return;
        }
        if (lua->status.Call<std::string>(coroutine) == "dead")
            co_return;
        if (yielded.IsNumber())
            co_await engine::WaitForSeconds{yielded.As<float>()};
        else
            co_await engine::WaitForNextFrame{};
    }
}

} // namespace

void RegisterGlobalCoroutineRunnerService(interop::State& lua)
{
    using Common::GlobalCoroutineRunnerService;

    const auto coroutines = std::make_shared<const LuaCoroutines>(LuaCoroutines{
        lua.Get<interop::Function>("coroutine.create"), lua.Get<interop::Function>("coroutine.resume"),
        lua.Get<interop::Function>("coroutine.status"), lua.Get<interop::Function>("debug.traceback")});

    interop::Class<engine::RoutineHandle>(lua, "Engine.RoutineHandle", "a started routine")
        .Property("IsDone", &engine::RoutineHandle::IsDone, "handle.IsDone: ended, failed or stopped");

    interop::Class<GlobalCoroutineRunnerService>(lua, "Corvane.Common.GlobalCoroutineRunnerService",
                                                 "routines and timed callbacks outside components")
        .Static("Get", &GlobalCoroutineRunnerService::Get, "Corvane.Common.GlobalCoroutineRunnerService.Get()")
        .Property("ServiceType", &GlobalCoroutineRunnerService::ServiceType, "runner.ServiceType (read-only)")
        .Method("Initialize", &GlobalCoroutineRunnerService::Initialize, "runner:Initialize()")
        .Method("Destroy", &GlobalCoroutineRunnerService::Destroy, "runner:Destroy(): stops its routines")
        .Method("StartCoroutine",
                [coroutines](GlobalCoroutineRunnerService& runner, interop::Function body) {
                    return runner.StartCoroutine(RunLuaRoutine(coroutines, std::move(body)));
                },
                "handle = runner:StartCoroutine(fn): fn runs as a coroutine; coroutine.yield() waits a frame, "
                "coroutine.yield(seconds) waits that long")
        .Method("StopCoroutine", &GlobalCoroutineRunnerService::StopCoroutine, "runner:StopCoroutine(handle)")
        .Method("StopCoroutineLua", &GlobalCoroutineRunnerService::StopCoroutineLua, "runner:StopCoroutineLua(handle)")
        .Method("StopAllCoroutines", &GlobalCoroutineRunnerService::StopAllCoroutines, "runner:StopAllCoroutines()")
        .Method("WaitSecond", &GlobalCoroutineRunnerService::WaitSecond,
                "handle = runner:WaitSecond(seconds, fn): fn runs once, that much game time later")
        .Method("WaitEndOfFrame", &GlobalCoroutineRunnerService::WaitEndOfFrame,
                "handle = runner:WaitEndOfFrame(fn): fn runs once at the end of this frame");
}

} // namespace Corvane
