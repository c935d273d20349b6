// Loose quadtree construction.
#include "scene/quadtree_node.h"

#include "core/engine_extensions.h"

#include <vector>

namespace Corvane::SceneManagement::SpatialStructure::Quadtree {

using Jobs::DrawInstance;

// Builds a four-way subtree inside the constructor: each node bounds its instances, keeps those
// too large for a quadrant and passes the others to the first quadrant they touch. An instance
// leaves the working list once placed, so it lives in one node even when it straddles several
// quadrants. A single instance, a narrow box or too great a depth ends the splitting. Quadrants
// that receive nothing leave their child slot null.
QuadtreeNode::QuadtreeNode(Jobs::DrawJobSchedule& schedule, std::span<const DrawInstance> instances, int deep)
    : TreeNode(schedule, 4)
{
    if (instances.size() == 1) {
        m_bounds = instances.front().Bounds;
        SetInstances(instances);
        return;
    }
    m_bounds = CalculationBounds(instances);
    const engine::Vector3 size = m_bounds.Size();
    if (deep > MAX_SPLIT_DEPTH || size.x < MIN_BOUNDS_SIZE || size.z < MIN_BOUNDS_SIZE) {
        SetInstances(instances);
        return;
    }
    const std::array<BoxCorners, 4> quadrants = SubCorners(m_bounds.Min(), m_bounds.center, m_bounds.Max());
    std::vector<DrawInstance> working(instances.begin(), instances.end());
    std::vector<DrawInstance> stay;
    std::vector<DrawInstance> child;
    for (std::size_t q = 0; q < quadrants.size() && !working.empty(); ++q) {
        const BoxCorners& quadrant = quadrants[q];
        const float quadrantReach = quadrant.ExtentsSqrMagnitude();
        for (std::size_t k = 0; k < working.size();) {
            const DrawInstance& instance = working[k];
            // This compares overall size, not each axis. With quadrant extents (4,2,4) the reach
            // is 36: extents (5,2,3) give 38 and stay, while (5,1,3) give 35 and go on, though
            // wider in x than the quadrant.
            if (instance.Bounds.extents.SqrMagnitude() > quadrantReach) {
                stay.push_back(instance);
                Common::EngineExtensions::RemoveSwapAt(working, static_cast<int>(k));
            } else if (quadrant.Touches(instance.Bounds)) {
                child.push_back(instance);
                Common::EngineExtensions::RemoveSwapAt(working, static_cast<int>(k));
            } else {
                ++k;
            }
        }
        if (!child.empty()) {
            // The child builds its entire subtree from a view of this vector before the
            // constructor returns, which is why the vector can be cleared and reused for the next
            // quadrant.
            m_children[q] = std::make_unique<QuadtreeNode>(schedule, child, deep + 1);
            child.clear();
        }
    }
    // Rounding (or a box that is not a number) can leave an instance touching no quadrant: it stays here rather than
    // being dropped from the tree.
    stay.insert(stay.end(), working.begin(), working.end());
    SetInstances(stay);
}

std::array<BoxCorners, 4> QuadtreeNode::SubCorners(const engine::Vector3& min, const engine::Vector3& centre,
                                                   const engine::Vector3& max)
{
    // Only x and z are split. The position in the array is 2 for the upper x half plus 1 for the
    // upper z half, and the constructor uses it as the child slot, so the order matters.
    return {BoxCorners{engine::Vector3(min.x, min.y, min.z), engine::Vector3(centre.x, max.y, centre.z)},
            BoxCorners{engine::Vector3(min.x, min.y, centre.z), engine::Vector3(centre.x, max.y, max.z)},
            BoxCorners{engine::Vector3(centre.x, min.y, min.z), engine::Vector3(max.x, max.y, centre.z)},
            BoxCorners{engine::Vector3(centre.x, min.y, centre.z), engine::Vector3(max.x, max.y, max.z)}};
}

std::array<engine::Bounds, 4> QuadtreeNode::GetSubBounds(const engine::Bounds& parent)
{
    // Sharing SubCorners with the constructor keeps these boxes in the same order as the child
    // slots.
    const std::array<BoxCorners, 4> corners = SubCorners(parent.Min(), parent.center, parent.Max());
    return {corners[0].ToBounds(), corners[1].ToBounds(), corners[2].ToBounds(), corners[3].ToBounds()};
}

} // namespace Corvane::SceneManagement::SpatialStructure::Quadtree
