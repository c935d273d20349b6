// Lua registration of the routine runner: routines are Lua functions run as coroutines, one step per frame.
#include "core/global_coroutine_runner_service.h"

#include "core/lua_routine.h"

#include "lua_interop/interop.h"

namespace Corvane {

void RegisterGlobalCoroutineRunnerService(interop::State& lua)
{
    using Common::GlobalCoroutineRunnerService;

    const auto coroutines = LuaCoroutines::Take(lua);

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
