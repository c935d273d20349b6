// Lua registration of the scene-loading service.
#include "scene/scene_load_manager.h"

#include "asset/scene_instance.h"

#include "engine_lua/engine_lifetime.h"

namespace Corvane {

// Puts the scene-loading service within reach of Lua. With no constructor registered, a script
// fetches the shared instance through Get, checks it for nil and calls the load methods on it. The
// blocking load returns the scene instance, while the background one hands it to a function and is
// the only one that leads to the shadow settings. Initialize and Destroy act on that same shared
// service: a script that calls Destroy ends the full collect after unloads for the whole program
// until Initialize runs again.
void RegisterSceneLoadManager(interop::State& lua)
{
    using SceneManagement::SceneLoadManager;

    // The ServiceType help text spells the slot out as 4 while the property returns the enum's
    // value, so renumbering SCENE_LOAD means editing the text too.
    interop::Class<SceneLoadManager>(lua, "Corvane.SceneManagement.SceneLoadManager",
                                     "loads scenes for the game, with each scene's shadow settings")
        .Static("Get", &SceneLoadManager::Get,
                "loads = Corvane.SceneManagement.SceneLoadManager.Get(): the registered service; nil (error logged) "
                "when there is none")
        .Property("ServiceType", &SceneLoadManager::ServiceType, "loads.ServiceType: its registry slot, 4")
        .Method("Initialize", &SceneLoadManager::Initialize,
                "loads:Initialize(): subscribes the full asset collect to scene unloads; the registry calls it, and "
                "calling it again subscribes nothing more")
        .Method("Destroy", &SceneLoadManager::Destroy, "loads:Destroy(): removes that subscription")
        .Method("LoadScene", &SceneLoadManager::LoadScene,
                "scene = loads:LoadScene(path, additive): logs the request as a warning, then loads the scene at path "
                "blocking, beside the loaded ones (additive true) or in their place; a Corvane.Asset.SceneInstance "
                "whose GetScene() is nil when the load failed (error logged); the shadow settings are left unchanged")
        .Method("LoadSceneAsync", &SceneLoadManager::LoadSceneAsync,
                "loads:LoadSceneAsync(path, additive, fn): logs the request as a warning and loads in the background; "
                "in a later frame fn(scene) runs (an error in it is logged), then the shadow settings of the system "
                "settings section \"SCENE.<scene name>.SHADOW.CASCADE\" apply when the scene has one; fn may be nil")
        .Method("UnloadScene", &SceneLoadManager::UnloadScene,
                "loads:UnloadScene(path): logs the request as a warning; no scene is unloaded");
}

} // namespace Corvane
