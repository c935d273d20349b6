// The load-stage hooks that bring the host services up before, around and after the first scene loads.
#include "core/start_up/static_service_initializer.h"

#include "asset/asset_reference.h"
#include "asset/asset_service.h"
#include "core/errors.h"
#include "core/event_instance.h"
#include "core/game_system_setting.h"
#include "core/global_coroutine_runner_service.h"
#include "core/host_service_manager.h"
#include "core/stat_service.h"
#include "diagnostics/diagnostics_component_types.h"
#include "diagnostics/error_log_to_file.h"
#include "diagnostics/log_server_options.h"
#include "diagnostics/remote_cmd_client.h"
#include "lua/animator_parameter_lua_communicator.h"
#include "lua_binding/event_component_types.h"
#include "lua_binding/lua_binding_event_base.h"
#include "network/network_component_types.h"
#include "network/network_service.h"
#include "render/render_feature_types.h"
#include "scene/scene_component_types.h"
#include "ui_animation/ui_animation_component_types.h"
#include "ui/ui_component_types.h"

#include "engine/application.h"
#include "engine/log.h"
#include "engine/tween_engine.h"
#include "engine/ui/rich_text_settings.h"

#include <fmt/format.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace Corvane {

using Common::HostServiceManager;

namespace {

// The log server's settings; CORVANE_LOG_SERVER_PORT, when set, takes the place of DEBUG LogServerPort, so that
// processes running side by side on one machine (the test suites do) can each take a free port (0).
DebugUtil::LogServerOptions LogServerOptionsOfThisRun()
{
    auto options = DebugUtil::LogServerOptions::FromSettings(Common::IniRead::GetSystemSetting().get());
    if (const char* port = std::getenv("CORVANE_LOG_SERVER_PORT")) {
        if (const auto parsed = DebugUtil::LogServerOptions::ParsePort(port))
            options.port = *parsed;
        else
            engine::Log::Warning(fmt::format("CORVANE_LOG_SERVER_PORT \"{0}\" is no port number; it is ignored.", port));
    }
    return options;
}

} // namespace

void StaticServiceInitializer::OnInitAssembliesLoaded()
{
    HostServiceManager::Initialize();
    // First, so that it records the start-up of every other service.
    const auto errorLog = std::make_shared<DebugUtil::ErrorLogToFile>();
    HostServiceManager::Register(errorLog);
    // Data assets and components that documents may name, beside the asset layer's own types.
    EventAsset::EventInstance::RegisterType();
    LuaUtil::AnimatorParameterLuaCommunicator::RegisterTypes();
    RegisterLuaBindingComponentTypes();
    RegisterUiAnimationComponentTypes();
    UI::RegisterUiComponentTypes();
    Network::RegisterNetworkComponentTypes();
    SceneManagement::RegisterSceneComponentTypes();
    Render::RegisterRenderFeatureTypes();
    DebugUtil::RegisterDiagnosticsComponentTypes();
    HostServiceManager::Register(std::make_shared<Common::StatService>());
    HostServiceManager::Register(std::make_shared<Asset::AssetService>());
    HostServiceManager::Register(std::make_shared<GameSystemSetting>());
    // Where it listens and whom it answers are settings, read only now; without them, its port and loopback only.
    errorLog->StartLogServer(LogServerOptionsOfThisRun());
}

void StaticServiceInitializer::OnInitBeforeSceneLoad()
{
    const std::string key = "Assets/RichText/Res/RichText Settings.asset";
    // Never disposed: the reference's count keeps the settings loaded until the application ends.
    const auto reference = Asset::AssetService::Require().Load<engine::RichTextSettings>(key);
    auto* settings = reference->GetScriptableObject<engine::RichTextSettings>();
    if (settings == nullptr)
        throw InvalidOperationException("The rich-text settings \"" + key + "\" did not load.");
    engine::RichTextSettings::SetDefaultSettings(settings);
    engine::TweenEngine::Init(false, true, engine::LogBehaviour::Default);
}

void StaticServiceInitializer::OnSceneLoaded()
{
    HostServiceManager::InitializeServiceObject();
    HostServiceManager::Register(std::make_shared<Network::NetworkService>());
    // The routine runner takes the registry component, so it comes after the service object.
    HostServiceManager::Register(std::make_shared<Common::GlobalCoroutineRunnerService>());
    engine::Application::SetTargetFrameRate(60);
}

void StaticServiceInitializer::RegisterHooks()
{
    using engine::Application;
    using engine::LoadStage;
    Application::AddLoadStageHook(LoadStage::AfterAssembliesLoaded, &OnInitAssembliesLoaded);
    Application::AddLoadStageHook(LoadStage::BeforeSplashScreen, &LuaBindingEvent::LuaBindingEventBase::OnLoad);
    Application::AddLoadStageHook(LoadStage::BeforeSceneLoad, &OnInitBeforeSceneLoad);
    Application::AddLoadStageHook(LoadStage::AfterSceneLoad, &OnSceneLoaded);
    // The remote command client's own hook of the same stage.
    Application::AddLoadStageHook(LoadStage::AfterSceneLoad, &RemoteCmdClient::Start);
}

} // namespace Corvane
