// Lua registration of the routine runner: routines are Lua functions run as coroutines, one step per frame.
#include "core/global_coroutine_runner_service.h"

#include "lua/lua_error_log.h"

#include "luabind/luabind.h"

#include "engine/log.h"

#include <memory>

namespace Corvane {

namespace {

// Lua's own coroutine functions, taken before the Lua program runs, so that it cannot swap them under the host.
struct LuaCoroutines {
    luabind::Function create;
    luabind::Function resume;
    luabind::Function status;
    luabind::Function traceback;
};

// Runs the Lua function as a coroutine: each yield waits for the next frame, or, when it yields a number, that
// many seconds of game time. A Lua error ends the routine and is logged with the coroutine's traceback.
engine::Routine RunLuaRoutine(std::shared_ptr<const LuaCoroutines> lua, luabind::Function body)
{
    luabind::Value coroutine;
    try {
        coroutine = lua->create.Call<luabind::Value>(body);
    } catch (const luabind::LuaError&) {
        LogLuaFailure();
        co_return;
    }
    while (true) {
        const auto [ok, yielded] = lua->resume.CallMulti<bool, luabind::Value>(coroutine);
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

void RegisterGlobalCoroutineRunnerService(luabind::State& lua)
{
    using Common::GlobalCoroutineRunnerService;

    const auto coroutines = std::make_shared<const LuaCoroutines>(LuaCoroutines{
        lua.Get<luabind::Function>("coroutine.create"), lua.Get<luabind::Function>("coroutine.resume"),
        lua.Get<luabind::Function>("coroutine.status"), lua.Get<luabind::Function>("debug.traceback")});

    luabind::Class<engine::RoutineHandle>(lua, "Engine.RoutineHandle", "a started routine")
        .Property("IsDone", &engine::RoutineHandle::IsDone, "handle.IsDone: ended, failed or stopped");

    luabind::Class<GlobalCoroutineRunnerService>(lua, "Corvane.Common.GlobalCoroutineRunnerService",
                                                 "routines and timed callbacks outside components")
        .Static("Get", &GlobalCoroutineRunnerService::Get, "Corvane.Common.GlobalCoroutineRunnerService.Get()")
        .Property("ServiceType", &GlobalCoroutineRunnerService::ServiceType, "runner.ServiceType (read-only)")
        .Method("Initialize", &GlobalCoroutineRunnerService::Initialize, "runner:Initialize()")
        .Method("Destroy", &GlobalCoroutineRunnerService::Destroy, "runner:Destroy(): stops its routines")
        .Method("StartCoroutine",
                [coroutines](GlobalCoroutineRunnerService& runner, luabind::Function body) {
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
