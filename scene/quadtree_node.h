// QuadtreeNode: a loose quadtree node. Each instance goes to the first quadrant it touches, unless it is larger
// than a quadrant; children compute their own boxes, so they may reach beyond their quadrant and overlap.
#pragma once

#include "scene/tree_node.h"

#include <array>
#include <span>

namespace Corvane::SceneManagement::SpatialStructure::Quadtree {

class QuadtreeNode final : public TreeNode {
public:
    // Nodes deeper than this never split: a quadtree has at most 9 levels.
    static constexpr int MAX_SPLIT_DEPTH = 7;

    // Builds the whole subtree of these instances; the root has depth 0.
    QuadtreeNode(Jobs::DrawJobSchedule& schedule, std::span<const Jobs::DrawInstance> instances, int deep);

    // The four quadrants of `parent`, each of its full height: (min x, min z) to the centre, then (min x, centre z)
    // to (centre x, max z), (centre x, min z) to (max x, centre z), and the centre to (max x, max z).
    static std::array<engine::Bounds, 4> GetSubBounds(const engine::Bounds& parent);

private:
    // The same quadrants by their corners, split at the parent's centre.
    static std::array<BoxCorners, 4> SubCorners(const engine::Vector3& min, const engine::Vector3& centre,
                                                const engine::Vector3& max);
};

} // namespace Corvane::SceneManagement::SpatialStructure::Quadtree
