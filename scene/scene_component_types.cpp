// Registration of the scene drawing components by name.
#include "scene/scene_component_types.h"

#include "scene/cull_method_fixed_bound.h"
#include "scene/scene_arrangement.h"
#include "scene/tree_spatials.h"

#include "engine/documents/type_registry.h"

namespace Corvane::SceneManagement {

// Binds four component classes to the names by which documents ask for them. The strings are the
// contract: a class may be renamed freely, but changing its string breaks the documents that use
// the old one.
void RegisterSceneComponentTypes()
{
    using engine::ComponentTypes;
    ComponentTypes::Register<SceneArrangement>("SceneArrangement");
    ComponentTypes::Register<SpatialStructure::Quadtree::QuadtreeSpatial>("QuadtreeSpatial");
    ComponentTypes::Register<SpatialStructure::BSP::BSPTreeSpatial>("BSPTreeSpatial");
    ComponentTypes::Register<Culling::CullMethod_FixedBound>("CullMethod_FixedBound");
}

} // namespace Corvane::SceneManagement
