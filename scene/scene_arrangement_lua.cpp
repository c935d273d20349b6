// Lua registration of the scene arrangement and the scene modifier interface.
#include "scene/scene_arrangement.h"

#include "engine_lua/engine_lifetime.h"

namespace Corvane {

// Gives Lua the scene arrangement and the interface of its modifiers. A script takes an
// arrangement, reads its parts through Spatial and CullMode, and hands a modifier to AddModifier;
// from then on the arrangement itself calls the modifier's Update in its late step, so the script
// need not. The trigger threshold, the no-draw switch and the record position are not registered
// here.
void RegisterSceneArrangement(interop::State& lua)
{
    using SceneManagement::SceneArrangement;
    using SceneManagement::Modifier::ISceneModifier;

    // Registered without a constructor, so scripts work with concrete modifiers that name this
    // interface as their base, as SceneWallBlockModifier does.
    interop::Class<ISceneModifier>(lua, "Corvane.SceneManagement.Modifier.ISceneModifier",
                                   "late per-frame work on a scene arrangement's batches")
        .Method("Update", &ISceneModifier::Update,
                "modifier:Update(arrangement): the modifier's work for this frame; the arrangement calls it after its "
                "collecting jobs and before its draws");

    // Both properties have a getter and no setter, so a script can't swap the structure or the
    // volume through them.
    interop::Class<SceneArrangement, engine::Component>(
        lua, "Corvane.SceneManagement.SceneArrangement",
        "a scene's static meshes drawn by the host: a spatial structure culled against a cull volume, batched")
        .Property("Spatial", &SceneArrangement::Spatial,
                  "arrangement.Spatial: its Corvane.SceneManagement.SpatialStructure.SpatialAbstract; nil when it has "
                  "none")
        .Property("CullMode", &SceneArrangement::CullMode,
                  "arrangement.CullMode: its Corvane.SceneManagement.Culling.CullMethodBase; nil when it has none")
        .Method("AddModifier", &SceneArrangement::AddModifier,
                "arrangement:AddModifier(modifier): the modifier acts in every later frame, after the collecting jobs "
                "and before the draws, for the arrangement's life; adding one twice makes it act twice; nil is refused "
                "with an error logged");
}

} // namespace Corvane
