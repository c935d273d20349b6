// The first scene's start-up component: waits for the platform's online services, then finishes the start-up.
#include "core/start_up/app_start_up.h"

#include "asset/asset_service.h"
#include "asset/sprite_asset_service.h"
#include "core/errors.h"
#include "core/game_system_setting.h"
#include "core/host_service_manager.h"
#include "core/start_up/device_report.h"
#include "core/start_up/host_types.h"
#include "diagnostics/in_game_console.h"
#include "lua/config_util.h"
#include "lua/lua_vm.h"
#include "lua/tick_service.h"
#include "network/http_file_request.h"
#include "render/render_feature_service.h"
#include "scene/scene_load_manager.h"
#include "ui/i18n_service.h"

#include "engine/application.h"
#include "engine/device_info.h"
#include "engine/log.h"
#include "engine/documents/scriptable_object.h"
#include "engine/online_services.h"
#include "engine/render/render_pipeline_asset.h"
#include "engine/tween_engine.h"

#include <memory>
#include <optional>
#include <string>

namespace Game {

namespace {

const Corvane::Common::IniRead& RequireSettings()
{
    const Corvane::GameSystemSetting* service = Corvane::GameSystemSetting::Get();
    const Corvane::Common::IniRead* settings = service ? service->SystemSetting() : nullptr;
    if (settings == nullptr)
        throw Corvane::InvalidOperationException("The system settings file has not been read.");
    return *settings;
}

// Loads the render-pipeline settings of the quality and makes them the pipeline of the quality settings; anything
// else (no name, no such asset, another kind of asset) leaves the quality settings without one. The reference is
// kept until the asset service goes at quit, so the settings stay loaded for the whole run.
void InstallRenderPipeline(const std::optional<std::string>& quality)
{
    if (!quality)
        return;
    Corvane::Asset::AssetService& assets = Corvane::Asset::AssetService::Require();
    const std::shared_ptr<Corvane::Asset::AssetReference> settings =
        assets.Load<engine::ScriptableObject>("Assets/Settings/Pipeline-" + *quality + ".asset");
    assets.AddAfterDestroy(settings);
    if (auto* pipeline = dynamic_cast<engine::RenderPipelineAsset*>(settings->GetObject()))
        engine::QualitySettings::SetRenderPipeline(pipeline);
}

// The testers' overlay: its template instantiated as a root and its console registered. A template that does not
// load, or has no console, leaves the game without one (logged): it is a tester's aid, not part of the game.
void InstallConsole()
{
    const std::string key = "Console.template";
    const std::shared_ptr<Corvane::Asset::AssetReference> console =
        Corvane::Asset::AssetService::Require().LoadGameObject(key);
    engine::GameObject* instance = console->Instantiate(nullptr, false);
    // The instance does not need the template.
    console->Dispose();
    auto* component = instance != nullptr ? instance->GetComponent<Corvane::DebugUtil::InGameConsole>() : nullptr;
    if (component == nullptr) {
        engine::Log::Error("The console template \"" + Corvane::Asset::AssetService::ApplyKeyRule(key) +
                           "\" did not load or has no InGameConsole: the game runs without the in-game console.");
        if (instance != nullptr)
            engine::Object::Destroy(instance);
        return;
    }
    Corvane::Common::HostServiceManager::Register(component->ServiceHandle());
}

} // namespace

void AppStartUp::Awake()
{
    StartCoroutine(StartUp());
}

engine::Routine AppStartUp::StartUp()
{
    try {
        const std::shared_ptr<engine::AsyncOperation> onlineServices = engine::Application::IsDevelopmentBuild()
            ? engine::OnlineServices::InitializeAsync("dev")
            : engine::OnlineServices::InitializeAsync();
        // The initialisation completes in a later frame's pump, so the second half always runs after the
        // after-first-scene-load stage: the service object and the routine runner exist by then. A failed
        // initialisation is rethrown here.
        co_await onlineServices;
        m_outcome = FinishStartUp() ? StartUpOutcome::Started : StartUpOutcome::Failed;
    } catch (...) {
        m_outcome = StartUpOutcome::Failed;
        throw;
    }
}

bool AppStartUp::FinishStartUp()
{
    engine::Analytics::StartDataCollection();
    using Corvane::Common::HostServiceManager;
    HostServiceManager::Register(std::make_shared<Corvane::Render::RenderFeatureService>());
    HostServiceManager::Register(std::make_shared<Corvane::Asset::SpriteAssetService>());
    // The Lua host's registration creates the environment and loads the base modules, which the tick service needs.
    const auto lua = std::make_shared<Corvane::LuaVM>(&Corvane::RegisterHostTypes);
    HostServiceManager::Register(lua);
    // Its load failure is logged by the registry; the steps after it would only report the globals it did not get to
    // define, so the start-up ends here with one message.
    lua->RequireLoaded();
    HostServiceManager::Register(std::make_shared<Corvane::LuaUtil::TickService>());
    // Without the table (or with one that does not read, logged) every static text is a missing key.
    HostServiceManager::Register(std::make_shared<Corvane::UI::i18n::I18nService>(
        Corvane::LuaUtil::ConfigUtil::LoadConfigToJson("StaticText").value_or(nullptr)));
    HostServiceManager::Register(std::make_shared<Corvane::SceneManagement::SceneLoadManager>());
    // The settings are first needed where the console is decided (GAME Mode): without them the start-up ends here,
    // before the console, the device report and the quality selector.
    const Corvane::Common::IniRead& settings = RequireSettings();
    // An absent key or section is not "Shipping" either.
    if (settings.GetString("GAME", "Mode") != "Shipping")
        InstallConsole();
    // A warning, so that it reaches the error log.
    engine::Log::Warning(BuildDeviceReport());
    // A program without its quality selector ends the start-up here: it is not started either. The quality name
    // picks the render-pipeline settings; a nil name picks none and the start-up goes on.
    const auto qualitySelector = lua->Global().Get<interop::Function>("Global_QualitySelector");
    if (!qualitySelector)
        throw Corvane::InvalidOperationException("The Lua program has no Global_QualitySelector.");
    const engine::DeviceInfo& device = engine::DeviceInfo::Current();
    InstallRenderPipeline(
        qualitySelector.Call<std::optional<std::string>>(device.processorFrequency, device.graphicsDeviceName));
    // The per-frame instantiation budget, in seconds; 0 when the setting is absent.
    Corvane::Asset::AssetService::Require().AfterSceneLoaded(
        static_cast<float>(settings.GetDouble("GAME", "MaxInstantiateDuration")));
    Corvane::Network::HttpClient::HttpFileRequest::CacheFileExpireCheck();
    const bool started = lua->StartUp();
    engine::TweenEngine::SetTweensCapacity(500, 50);
    return started;
}

} // namespace Game
