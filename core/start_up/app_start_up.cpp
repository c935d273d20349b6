// The first scene's start-up component: waits for the platform's online services, then finishes the start-up.
#include "core/start_up/app_start_up.h"

#include "core/start_up/device_report.h"

#include "engine/application.h"
#include "engine/log.h"
#include "engine/online_services.h"
#include "engine/tween_engine.h"

#include <memory>

namespace Game {

void AppStartUp::Awake()
{
    StartCoroutine(StartUp());
}

engine::Routine AppStartUp::StartUp()
{
    const std::shared_ptr<engine::AsyncOperation> onlineServices = engine::Application::IsDevelopmentBuild()
        ? engine::OnlineServices::InitializeAsync("dev")
        : engine::OnlineServices::InitializeAsync();
    // The initialisation completes in a later frame's pump, so the second half always runs after the
    // after-first-scene-load stage: the service object and the routine runner exist by then. A failed
    // initialisation is rethrown here.
    co_await onlineServices;

    engine::Analytics::StartDataCollection();
    // A warning, so that it reaches the error log.
    engine::Log::Warning(BuildDeviceReport());
    engine::TweenEngine::SetTweensCapacity(500, 50);
}

} // namespace Game
