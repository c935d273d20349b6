// BSPTreeNode: a two-way partition node. The lower half of the longer horizontal axis (z when equal) takes the
// instances whose centre it contains; the rest go to the other child unless they are larger than the half.
#pragma once

#include "scene/tree_node.h"

#include <span>

namespace Corvane::SceneManagement::SpatialStructure::BSP {

class BSPTreeNode final : public TreeNode {
public:
    // Nodes deeper than this never split: a BSP tree has at most 10 levels.
    static constexpr int MAX_SPLIT_DEPTH = 8;

    // Builds the whole subtree of these instances; the root has depth 0.
    BSPTreeNode(Jobs::DrawJobSchedule& schedule, std::span<const Jobs::DrawInstance> instances, int deep);
};

} // namespace Corvane::SceneManagement::SpatialStructure::BSP
