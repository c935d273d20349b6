// The two spatial structures' serialised fields.
#include "scene/tree_spatials.h"

namespace Corvane::SceneManagement::SpatialStructure::Quadtree {

// Lists the fields of the two trees, each taking in what SpatialAbstract lists before adding its
// own gizmoMode entry.
QuadtreeSpatial::QuadtreeSpatial() = default;

QuadtreeSpatial::~QuadtreeSpatial() = default;

void QuadtreeSpatial::Reflect(engine::FieldList<QuadtreeSpatial>& fields)
{
    // The member is inherited rather than declared here, and is listed through the concrete class
    // whose field list this is.
    fields.Include<SpatialAbstract>().Add("gizmoMode", &QuadtreeSpatial::m_gizmoMode);
}

} // namespace Corvane::SceneManagement::SpatialStructure::Quadtree

namespace Corvane::SceneManagement::SpatialStructure::BSP {

BSPTreeSpatial::BSPTreeSpatial() = default;

BSPTreeSpatial::~BSPTreeSpatial() = default;

void BSPTreeSpatial::Reflect(engine::FieldList<BSPTreeSpatial>& fields)
{
    fields.Include<SpatialAbstract>().Add("gizmoMode", &BSPTreeSpatial::m_gizmoMode);
}

} // namespace Corvane::SceneManagement::SpatialStructure::BSP
