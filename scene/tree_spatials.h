// The two spatial structures: a loose quadtree and a two-way space partition.
#pragma once

#include "scene/bsp_tree_node.h"
#include "scene/quadtree_node.h"
#include "scene/spatial_abstract.h"

namespace Corvane::SceneManagement::SpatialStructure::Quadtree {

class QuadtreeSpatial final : public TreeSpatial<QuadtreeNode> {
public:
    QuadtreeSpatial();
    ~QuadtreeSpatial() override;
    // The SpatialAbstract fields and "gizmoMode" (0 All, 1 Leaf, 2 DeepGreater3). Registered as "QuadtreeSpatial".
    static void Reflect(engine::FieldList<QuadtreeSpatial>& fields);
};

} // namespace Corvane::SceneManagement::SpatialStructure::Quadtree

namespace Corvane::SceneManagement::SpatialStructure::BSP {

class BSPTreeSpatial final : public TreeSpatial<BSPTreeNode> {
public:
    BSPTreeSpatial();
    ~BSPTreeSpatial() override;
    // The SpatialAbstract fields and "gizmoMode". Registered as "BSPTreeSpatial".
    static void Reflect(engine::FieldList<BSPTreeSpatial>& fields);
};

} // namespace Corvane::SceneManagement::SpatialStructure::BSP
