// Lua registration of scene load results.
#include "asset/scene_instance.h"

#include "engine_lua/engine_lifetime.h"

#include "engine/scene.h"

namespace Corvane {

// Gives Lua a scene load's result with two methods, one to fetch the scene and one to trigger the
// collect. No constructor is registered here, and a script can poll GetScene until it stops
// returning nil.
void RegisterSceneInstance(interop::State& lua)
{
    interop::Class<Asset::SceneInstance>(lua, "Corvane.Asset.SceneInstance", "the result of a scene load")
        .Method("GetScene", &Asset::SceneInstance::GetScene,
                "scene = result:GetScene(): the Engine.Scene; nil until the load has completed, and for a failed load")
        .Method("Destroy", &Asset::SceneInstance::Destroy,
                "result:Destroy(): frees the cached assets nobody counts (AssetService:FullCollect), the first time "
                "only; the scene stays loaded");
}

} // namespace Corvane
