// SceneLoadManager: the host service through which the Lua program loads scenes. It logs every request, applies a
// scene's own shadow settings after an asynchronous load, and collects the asset cache fully whenever the engine
// unloads a scene.
#pragma once

#include "asset/scene_instance.h"

#include "core/host_service_manager.h"
#include "core/i_service.h"

#include "engine/event.h"
#include "engine/scene.h"

#include <functional>
#include <memory>
#include <string>

namespace Corvane::SceneManagement {

class SceneLoadManager final : public Common::IService {
public:
    using LoadedCallback = std::function<void(const std::shared_ptr<Asset::SceneInstance>&)>;

    // The service in slot SCENE_LOAD, or null (logged by the registry).
    static SceneLoadManager* Get();

    int ServiceType() const override
    {
        return static_cast<int>(Common::HostServiceManager::ServiceType::SCENE_LOAD);
    }
    // Subscribes the full collect to the engine's scene-unloaded notification; a second call does not subscribe
    // again.
    void Initialize() override;
    void Destroy() override;

    // Warns "Start load scene <path>.", then loads blocking through the asset service; the shadow settings are left
    // as they are. Null when no asset service is registered.
    std::shared_ptr<Asset::SceneInstance> LoadScene(const std::string& scenePath, bool additive);
    // Warns "Start async load scene <path>." and starts the load. When it completes: the callback first (an exception
    // from it is logged), then the shadow settings of the section "SCENE.<scene name>.SHADOW.CASCADE" when there is
    // one and the load succeeded.
    void LoadSceneAsync(const std::string& scenePath, bool additive, LoadedCallback callback);
    // Warns "Start unload scene <path>." and does nothing else.
    void UnloadScene(const std::string& scenePath);

private:
    static void OnSceneUnloaded(engine::Scene& scene);
    static void ApplyShadowSettings(const std::shared_ptr<Asset::SceneInstance>& instance);

    engine::CallbackToken m_sceneUnloaded = 0;
};

} // namespace Corvane::SceneManagement
