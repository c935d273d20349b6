// Lua registration of scene load results.
#include "asset/scene_instance.h"

#include "luabind/luabind.h"

namespace Corvane {

void RegisterSceneInstance(luabind::State& lua)
{
    luabind::Class<Asset::SceneInstance>(lua, "Corvane.Asset.SceneInstance", "a loaded scene")
        .Method("Destroy", &Asset::SceneInstance::Destroy, "scene:Destroy(): unloads the scene");
}

} // namespace Corvane
