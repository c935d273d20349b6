// Lua registration of the routine runner: routines are Lua functions run as coroutines, one step per frame.
#include "core/global_coroutine_runner_service.h"

#include "core/lua_routine.h"

#include "lua_interop/interop.h"

namespace Corvane {

// Publishes the routine runner and its handles to Lua. A script fetches the registered runner with
// Get, starts a Lua function or a timed callback on it, and keeps the returned handle to poll
// IsDone or to stop the routine. Lua functions given to StartCoroutine are first wrapped as engine
// routines; the other methods bind straight to the C++ members.
void RegisterGlobalCoroutineRunnerService(interop::State& lua)
{
    using Common::GlobalCoroutineRunnerService;

    // Taken once per registration and captured by value below, because the bound function is
    // called long after this one has returned.
    const auto coroutines = LuaCoroutines::Take(lua);

    // The handle offers only a query; stopping goes through the runner. An empty handle from a
    // refused start reads as done, so a script that waits on IsDone does not hang.
    interop::Class<engine::RoutineHandle>(lua, "Engine.RoutineHandle", "a started routine")
        .Property("IsDone", &engine::RoutineHandle::IsDone,
                  "handle.IsDone: true once the routine has ended, failed or been stopped, and for a routine that "
                  "never started");

    // WaitSecond and WaitEndOfFrame take their fn as a plain callback and do not pass it through
    // RunLuaRoutine, so the yield rules of StartCoroutine are not set up for it. Destroy called
    // from a script stops the running routines but neither unregisters the service nor drops its
    // component, so new ones can still be started afterwards.
    interop::Class<GlobalCoroutineRunnerService>(lua, "Corvane.Common.GlobalCoroutineRunnerService",
                                                 "routines and timed callbacks outside components")
        .Static("Get", &GlobalCoroutineRunnerService::Get,
                "runner = Corvane.Common.GlobalCoroutineRunnerService.Get(): the registered service; nil (error "
                "logged) when there is none")
        .Property("ServiceType", &GlobalCoroutineRunnerService::ServiceType,
                  "runner.ServiceType: its slot number in the service registry")
        .Method("Initialize", &GlobalCoroutineRunnerService::Initialize,
                "runner:Initialize(): takes the registry's service object to run routines on; start-up calls it")
        .Method("Destroy", &GlobalCoroutineRunnerService::Destroy,
                "runner:Destroy(): StopAllCoroutines; the registry calls it at quit")
        .Method("StartCoroutine",
                [coroutines](GlobalCoroutineRunnerService& runner, interop::Function body) {
                    // RunLuaRoutine turns the Lua function into an engine routine, and the
                    // runner's own StartCoroutine then applies its check for a lost service
                    // object.
                    return runner.StartCoroutine(RunLuaRoutine(coroutines, std::move(body)));
                },
                "handle = runner:StartCoroutine(fn): runs fn as a coroutine, at once up to its first yield; "
                "coroutine.yield() waits a frame, coroutine.yield(seconds) that much game time; an error in fn ends "
                "it, logged with its traceback; the handle is done at once (error logged) when the service object is "
                "gone")
        .Method("StopCoroutine", &GlobalCoroutineRunnerService::StopCoroutine,
                "runner:StopCoroutine(handle): stops that routine; a done or foreign handle does nothing")
        .Method("StopCoroutineLua", &GlobalCoroutineRunnerService::StopCoroutineLua,
                "runner:StopCoroutineLua(handle): the same as StopCoroutine")
        .Method("StopAllCoroutines", &GlobalCoroutineRunnerService::StopAllCoroutines,
                "runner:StopAllCoroutines(): stops every routine on the registry's service object, timed callbacks "
                "included")
        .Method("WaitSecond", &GlobalCoroutineRunnerService::WaitSecond,
                "handle = runner:WaitSecond(seconds, fn): calls fn() once, that much scaled game time later; an error "
                "in fn is logged; stop the handle to cancel")
        .Method("WaitEndOfFrame", &GlobalCoroutineRunnerService::WaitEndOfFrame,
                "handle = runner:WaitEndOfFrame(fn): calls fn() once at the end of this frame, after it is rendered; "
                "an error in fn is logged");
}

} // namespace Corvane
