// Lua registration of scene load results.
#include "asset/scene_instance.h"

#include "engine_lua/engine_lifetime.h"

#include "engine/scene.h"

namespace Corvane {

void RegisterSceneInstance(interop::State& lua)
{
    interop::Class<Asset::SceneInstance>(lua, "Corvane.Asset.SceneInstance", "a loaded scene")
        .Method("GetScene", &Asset::SceneInstance::GetScene, "scene:GetScene(): the engine scene; nil until loaded")
        .Method("Destroy", &Asset::SceneInstance::Destroy, "scene:Destroy(): unloads the scene");
}

} // namespace Corvane
