// Scene loads for the Lua program, the per-scene shadow settings, and the full collect after unloads.
#include "scene/scene_load_manager.h"

#include "asset/asset_service.h"

#include "core/errors.h"
#include "core/game_system_setting.h"

#include "engine/log.h"
#include "engine/pipeline/configurable_pipeline_asset.h"
#include "engine/render/render_pipeline_asset.h"

#include <fmt/format.h>

namespace Corvane::SceneManagement {

// Passes scene loads on to the asset service and adds the work around them: a logged warning per
// request, the scene's shadow settings after an asynchronous load, and a full asset collect after
// an unload. Initialize and Destroy bracket the unload subscription. The completion and unload
// handlers are static and use no member, so a load that finishes late does not depend on this
// object still existing.
SceneLoadManager* SceneLoadManager::Get()
{
    return Common::HostServiceManager::Get<SceneLoadManager>(Common::HostServiceManager::ServiceType::SCENE_LOAD);
}

void SceneLoadManager::Initialize()
{
    // A zero token means not subscribed. Without the check a second call would overwrite the first
    // token, and Destroy could then remove only one of two subscriptions.
    if (m_sceneUnloaded == 0)
        m_sceneUnloaded = engine::SceneManager::SceneUnloaded().Add(&SceneLoadManager::OnSceneUnloaded);
}

void SceneLoadManager::Destroy()
{
    engine::SceneManager::SceneUnloaded().Remove(m_sceneUnloaded);
    // Back to zero, so that a later Initialize subscribes again.
    m_sceneUnloaded = 0;
}

std::shared_ptr<Asset::SceneInstance> SceneLoadManager::LoadScene(const std::string& scenePath, bool additive)
{
    engine::Log::Warning("Start load scene " + scenePath + ".");
    Asset::AssetService* assets = Asset::AssetService::Get();
    // Null here means no asset service; a failed load can instead give an instance whose
    // GetScene() is null, so callers check both.
    return assets ? assets->LoadScene(scenePath, additive) : nullptr;
}

void SceneLoadManager::LoadSceneAsync(const std::string& scenePath, bool additive, LoadedCallback callback)
{
    engine::Log::Warning("Start async load scene " + scenePath + ".");
    Asset::AssetService* assets = Asset::AssetService::Get();
    // With no asset service the request ends here and the callback never runs.
    if (!assets)
        return;
    // The callback is moved into the closure because the load may complete after this function has
    // returned and its parameter is gone.
    assets->LoadSceneAsync(scenePath, additive,
                           [callback = std::move(callback)](const std::shared_ptr<Asset::SceneInstance>& instance) {
                               // The scene did load: its settings apply even when the caller's callback fails.
                               if (callback)
                                   engine::Guarded([&] { callback(instance); });
                               // Coming after the callback, this overwrites any cascade count or
                               // shadow distance the callback set, when the scene has a section of
                               // its own.
                               ApplyShadowSettings(instance);
                           });
}

void SceneLoadManager::UnloadScene(const std::string& scenePath)
{
    engine::Log::Warning("Start unload scene " + scenePath + ".");
}

void SceneLoadManager::ApplyShadowSettings(const std::shared_ptr<Asset::SceneInstance>& instance)
{
    const engine::Scene* scene = instance ? instance->GetScene() : nullptr;
    if (!scene)
        return; // a failed load has no scene and so no section
    const GameSystemSetting* settingsService = GameSystemSetting::Get();
    const Common::IniRead* settings = settingsService ? settingsService->SystemSetting() : nullptr;
    if (!settings)
        return;
    // The name is the loaded scene's, not the requested path: a scene named Town reads
    // SCENE.Town.SHADOW.CASCADE.
    const std::string section = "SCENE." + scene->GetName() + ".SHADOW.CASCADE";
    // A scene without a section keeps the values in force, including those an earlier scene
    // applied; nothing here goes back to defaults.
    if (!settings->SectionExist(section))
        return;
    int cascadeCount = 0;
    int shadowDistance = 0;
    try {
        // Both are read before either is applied, so a bad value leaves both as they were.
        cascadeCount = settings->GetInt(section, "CascadeCount");
        shadowDistance = settings->GetInt(section, "ShadowDistance");
    } catch (const FormatException& error) {
        engine::Log::Warning(fmt::format("The shadow settings of [{0}] are not applied: {1}", section, error.what()));
        return;
    }
    // The cast gives null both when no pipeline is set and when the active one is of another type,
    // so one check covers the two cases.
    auto* pipeline = dynamic_cast<engine::ConfigurablePipelineAsset*>(engine::QualitySettings::GetRenderPipeline());
    if (!pipeline) {
        engine::Log::Warning(fmt::format("The shadow settings of [{0}] are not applied: no configurable render "
                                         "pipeline is active.",
                                         section));
        return;
    }
    pipeline->SetShadowCascadeCount(cascadeCount);
    // The setting is read as an integer, so the distance is always a whole number.
    pipeline->SetShadowDistance(static_cast<float>(shadowDistance));
}

void SceneLoadManager::OnSceneUnloaded(engine::Scene&)
{
    // Runs for each unload the engine reports, whether or not this service loaded the scene.
    if (Asset::AssetService* assets = Asset::AssetService::Get())
        assets->FullCollect();
}

} // namespace Corvane::SceneManagement
