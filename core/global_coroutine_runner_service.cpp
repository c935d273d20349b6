// Routines on the registry component: start, stop, and the two timed callbacks.
#include "core/global_coroutine_runner_service.h"

#include "engine/log.h"

#include <utility>

namespace Corvane::Common {

namespace {

// A null callback fails the routine when it is reached; the engine logs that.
engine::Routine CallAfterSeconds(float second, std::function<void()> callback)
{
    // The delay and the callback are taken by value so that they live in the coroutine frame
    // across this wait; references could dangle by the time it resumes.
    co_await engine::WaitForSeconds{second};
    callback();
}

engine::Routine CallAtEndOfFrame(std::function<void()> callback)
{
    co_await engine::WaitForEndOfFrame{};
    callback();
}

} // namespace

GlobalCoroutineRunnerService* GlobalCoroutineRunnerService::Get()
{
    return HostServiceManager::Get<GlobalCoroutineRunnerService>(HostServiceManager::ServiceType::COROUTINE_SERVICE);
}

// The component is looked up only here. If the service object does not exist yet, the reference
// stays null and later starts are refused until Initialize runs again.
void GlobalCoroutineRunnerService::Initialize() { m_service = HostServiceManager::Instance(); }

void GlobalCoroutineRunnerService::Destroy() { StopAllCoroutines(); }

engine::RoutineHandle GlobalCoroutineRunnerService::StartCoroutine(engine::Routine routine)
{
    // Fetched anew on each call, since the service object can be destroyed while this service is
    // still registered.
    HostServiceManager* service = m_service.Get();
    if (service == nullptr) {
        engine::Log::Error("GlobalCoroutineRunnerService: the service object is gone; the routine is not started.");
        return {};
    }
    return service->StartCoroutine(std::move(routine));
}

void GlobalCoroutineRunnerService::StopCoroutine(const engine::RoutineHandle& handle)
{
    // With the component gone there is nothing left to stop, so this stays silent, unlike a start.
    if (HostServiceManager* service = m_service.Get())
        service->StopCoroutine(handle);
}

void GlobalCoroutineRunnerService::StopCoroutineLua(const engine::RoutineHandle& handle) { StopCoroutine(handle); }

void GlobalCoroutineRunnerService::StopAllCoroutines()
{
    if (HostServiceManager* service = m_service.Get())
        service->StopAllCoroutines();
}

engine::RoutineHandle GlobalCoroutineRunnerService::WaitSecond(float second, std::function<void()> callback)
{
    // Going through StartCoroutine gives the timed callbacks the same check for a lost component,
    // and a handle that StopCoroutine accepts to cancel the wait.
    return StartCoroutine(CallAfterSeconds(second, std::move(callback)));
}

engine::RoutineHandle GlobalCoroutineRunnerService::WaitEndOfFrame(std::function<void()> callback)
{
    return StartCoroutine(CallAtEndOfFrame(std::move(callback)));
}

} // namespace Corvane::Common
