// Lua registration of the spatial structures.
#include "scene/tree_spatials.h"

#include "engine_lua/engine_lifetime.h"

namespace Corvane {

// Binds three scene classes to the Lua state so that scripts can reach them by their dotted names.
// The shared base is described first, and the quadtree and the partition tree then name it as
// their base.
void RegisterSpatialAbstract(interop::State& lua)
{
    using namespace SceneManagement::SpatialStructure;

    // RendererCount is described on the base alone; neither derived registration repeats it.
    interop::Class<SpatialAbstract, engine::Component>(
        lua, "Corvane.SceneManagement.SpatialStructure.SpatialAbstract",
        "the tree over a scene's static meshes, built on its arrangement's first frame")
        .Property("RendererCount", &SpatialAbstract::RendererCount,
                  "spatial.RendererCount: the submesh instances it collected; 0 before it is built");
    interop::Class<Quadtree::QuadtreeSpatial, SpatialAbstract>(
        lua, "Corvane.SceneManagement.SpatialStructure.Quadtree.QuadtreeSpatial", "a loose quadtree");
    interop::Class<BSP::BSPTreeSpatial, SpatialAbstract>(
        lua, "Corvane.SceneManagement.SpatialStructure.BSP.BSPTreeSpatial", "a two-way space partition");
}

} // namespace Corvane
