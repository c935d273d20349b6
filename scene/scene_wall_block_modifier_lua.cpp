// Lua registration of the see-through wall modifier.
#include "scene/scene_wall_block_modifier.h"

#include "scene/scene_arrangement.h"

#include "engine_lua/engine_lifetime.h"

namespace Corvane {

// Lets Lua create and steer the modifier that draws walls see-through. A script constructs one,
// passes it to an arrangement's AddModifier and keeps setting its properties as the view changes.
// Each Update reads the settings afresh, so a new value counts from the next sweep and the
// modifier need not be added again. The list of modified identifiers is not registered.
void RegisterSceneWallBlockModifier(interop::State& lua)
{
    using SceneManagement::Modifier::ISceneModifier;
    using SceneManagement::Modifier::SceneWallBlockModifier;

    // Naming ISceneModifier as the base is what lets AddModifier accept this type. A new modifier
    // hits nothing until LayerMask is set as well as the sweep, since its mask starts at 0. Radius
    // is not the swept radius: 0.25 sweeps 0.75, and 0 still sweeps 0.5.
    interop::Class<SceneWallBlockModifier, ISceneModifier>(
        lua, "Corvane.SceneManagement.Modifier.SceneWallBlockModifier",
        "draws see-through the batched static geometry that a swept capsule hits")
        .Constructor<>("Corvane.SceneManagement.Modifier.SceneWallBlockModifier(): a modifier with every setting zero; "
                       "give it to SceneArrangement:AddModifier")
        .Property("Point1", &SceneWallBlockModifier::Point1, &SceneWallBlockModifier::SetPoint1,
                  "modifier.Point1: the Engine.Vector3 centre of one end of the capsule")
        .Property("Point2", &SceneWallBlockModifier::Point2, &SceneWallBlockModifier::SetPoint2,
                  "modifier.Point2: the centre of the other end")
        .Property("Radius", &SceneWallBlockModifier::Radius, &SceneWallBlockModifier::SetRadius,
                  "modifier.Radius: the capsule's radius before the fixed 0.5 is added")
        .Property("Direction", &SceneWallBlockModifier::Direction, &SceneWallBlockModifier::SetDirection,
                  "modifier.Direction: the Engine.Vector3 the capsule is swept along; zero sweeps nothing")
        .Property("MaxDistance", &SceneWallBlockModifier::MaxDistance, &SceneWallBlockModifier::SetMaxDistance,
                  "modifier.MaxDistance: how far it is swept")
        .Property("LayerMask", &SceneWallBlockModifier::LayerMask, &SceneWallBlockModifier::SetLayerMask,
                  "modifier.LayerMask: the physics layers whose colliders count, one bit each; 0 counts none");
}

} // namespace Corvane
