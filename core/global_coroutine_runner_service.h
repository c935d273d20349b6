// The host service that runs routines on the registry component, and two timed callbacks built on them.
#pragma once

#include "core/host_service_manager.h"
#include "core/i_service.h"

#include "engine/object.h"
#include "engine/routine.h"

#include <functional>

namespace Corvane::Common {

// Registered after the service object exists: it takes the registry component at its registration. Main thread only.
class GlobalCoroutineRunnerService : public IService {
public:
    // The registered service, or null (with the registry's error log).
    static GlobalCoroutineRunnerService* Get();

    int ServiceType() const override { return static_cast<int>(HostServiceManager::ServiceType::COROUTINE_SERVICE); }
    void Initialize() override;
    // Stops every routine on the registry component.
    void Destroy() override;

    // Starts the routine on the registry component; an empty handle (and an error log) when that component is gone.
    engine::RoutineHandle StartCoroutine(engine::Routine routine);
    void StopCoroutine(const engine::RoutineHandle& handle);
    // The name the Lua program uses; the same as StopCoroutine.
    void StopCoroutineLua(const engine::RoutineHandle& handle);
    // Does nothing once the registry component is gone.
    void StopAllCoroutines();

    // Calls the callback once, `second` seconds of scaled game time from now.
    engine::RoutineHandle WaitSecond(float second, std::function<void()> callback);
    // Calls the callback once at the end of the current frame, after it has been rendered.
    engine::RoutineHandle WaitEndOfFrame(std::function<void()> callback);

private:
    engine::Ref<HostServiceManager> m_service;
};

} // namespace Corvane::Common
