// BSP tree construction.
#include "scene/bsp_tree_node.h"

#include "core/engine_extensions.h"

#include <vector>

namespace Corvane::SceneManagement::SpatialStructure::BSP {

using Jobs::DrawInstance;

// Builds a binary spatial subtree inside the constructor: each node bounds its instances, keeps
// those too large for a half and hands the rest to up to two children one level deeper. Splitting
// ends past the depth limit or when the box is narrower than MIN_BOUNDS_SIZE in x or z, and such a
// node keeps all it was given. Each instance ends up in exactly one node.
BSPTreeNode::BSPTreeNode(Jobs::DrawJobSchedule& schedule, std::span<const DrawInstance> instances, int deep)
    : TreeNode(schedule, 2)
{
    m_bounds = CalculationBounds(instances);
    const engine::Vector3 size = m_bounds.Size();
    if (deep > MAX_SPLIT_DEPTH || size.x < MIN_BOUNDS_SIZE || size.z < MIN_BOUNDS_SIZE) {
        SetInstances(instances);
        return;
    }
    const engine::Vector3 min = m_bounds.Min();
    const engine::Vector3 max = m_bounds.Max();
    const engine::Vector3 centre = m_bounds.center;
    const BoxCorners half = m_bounds.extents.x > m_bounds.extents.z
        ? BoxCorners{min, engine::Vector3(centre.x, max.y, max.z)}
        : BoxCorners{min, engine::Vector3(max.x, max.y, centre.z)};
    // Squared lengths compare like lengths. A box from (0,0,0) to (10,4,6) is halved in x, so the
    // half has extents 2.5, 2 and 3 and a reach of 19.25.
    const float halfReach = half.ExtentsSqrMagnitude();
    std::vector<DrawInstance> working(instances.begin(), instances.end());
    std::vector<DrawInstance> stay;
    std::vector<DrawInstance> lower;
    for (std::size_t k = 0; k < working.size();) {
        const DrawInstance& instance = working[k];
        if (instance.Bounds.extents.SqrMagnitude() > halfReach) {
            stay.push_back(instance);
            // The copy above must come first, as instance refers into working; k stays put because
            // the slot may now hold an untested element.
            Common::EngineExtensions::RemoveSwapAt(working, static_cast<int>(k));
        } else if (half.Contains(instance.Bounds.center)) {
            lower.push_back(instance);
            Common::EngineExtensions::RemoveSwapAt(working, static_cast<int>(k));
        } else {
            ++k;
        }
    }
    SetInstances(stay);
    if (!lower.empty())
        m_children[0] = std::make_unique<BSPTreeNode>(schedule, lower, deep + 1);
    if (!working.empty())
        m_children[1] = std::make_unique<BSPTreeNode>(schedule, working, deep + 1);
}

} // namespace Corvane::SceneManagement::SpatialStructure::BSP
