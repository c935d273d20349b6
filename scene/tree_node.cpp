// The culling walk, visibility propagation, element placement and gizmos shared by both trees.
#include "scene/tree_node.h"

#include "engine/render/camera.h"
#include "engine/render/gizmos.h"

#include <algorithm>
#include <limits>

namespace Corvane::SceneManagement::SpatialStructure {

// Turns a cull test on nested boxes into visibility flags in the draw schedule. Cull descends
// while the volume shows a node's box, and SetVisible passes each change on to the node's
// instances and special elements. Both rely on one rule: once a walk is over, nothing is visible
// below a hidden node, so hiding can stop early.
TreeNode::TreeNode(Jobs::DrawJobSchedule& schedule, std::size_t childSlots)
    : m_children(childSlots), m_jobSchedule(&schedule)
{
}

TreeNode::~TreeNode() = default;

bool TreeNode::HasChildren() const
{
    return std::any_of(m_children.begin(), m_children.end(), [](const auto& child) { return child != nullptr; });
}

void TreeNode::Cull(const Culling::CullMethodBase& cullMethod, std::int64_t& visited)
{
    ++visited;
    if (cullMethod.Cull(m_bounds)) {
        for (const auto& child : m_children) {
            if (child)
                child->Cull(cullMethod, visited);
        }
        // SetVisible(true) does not reach the children, so each has settled its own state through
        // Cull; a shown node may have hidden children.
        SetVisible(true);
    } else {
        // Hides the subtree without testing it, so those nodes are not counted: a root with four
        // children whose box fails adds 1 to visited, not 5.
        SetVisible(false);
    }
}

void TreeNode::SetVisible(bool visible)
{
    // Besides saving flag writes, this ends the descent at a node that is already hidden. A child
    // left visible under a hidden parent would therefore not be reached by hiding the parent
    // again.
    if (visible == m_visible)
        return;
    m_visible = visible;
    for (const NodeIndexInstance& instance : m_instances)
        m_jobSchedule->GetMeshMaterial(instance.MaterialIndex).SetVisible(instance.InstanceIndex, visible);
    if (m_specialSceneElements) {
        for (SpecialSceneElement& element : *m_specialSceneElements)
            element.SetVisible(visible);
    }
    if (!visible) {
        for (const auto& child : m_children) {
            if (child)
                child->SetVisible(false);
        }
    }
}

void TreeNode::SetInstances(std::span<const Jobs::DrawInstance> instances)
{
    // Replaces the list without writing any flags: the new instances get theirs when the node's
    // state next changes.
    m_instances.clear();
    m_instances.reserve(instances.size());
    for (const Jobs::DrawInstance& instance : instances)
        m_instances.push_back({instance.MaterialIndex, instance.Index});
}

void TreeNode::ProcessSpecialSceneElement(std::vector<SpecialSceneElement> elements)
{
    std::vector<SpecialSceneElement> taken;
    taken.reserve(elements.size());
    for (const auto& child : m_children) {
        if (!child)
            continue;
        const engine::Bounds& box = child->m_bounds;
        for (auto it = elements.begin(); it != elements.end();) {
            // Both corners inside means the whole box is inside. Where children overlap the first
            // slot wins, and an element that straddles two boxes stays with this node.
            if (box.Contains(it->Bounds().Min()) && box.Contains(it->Bounds().Max())) {
                taken.push_back(std::move(*it));
                it = elements.erase(it);
            } else {
                ++it;
            }
        }
        if (!taken.empty()) {
            child->ProcessSpecialSceneElement(std::move(taken));
            // A moved-from vector has unspecified contents, so it is emptied before the next child
            // uses it.
            taken.clear();
        }
    }
    if (!elements.empty())
        m_specialSceneElements = std::move(elements);
}

void TreeNode::DrawGizmo(DrawGizmoMode mode, int deep, bool onlyVisibleGizmo) const
{
    if (onlyVisibleGizmo) {
        if (const engine::Camera* main = engine::Camera::Main();
            main && !engine::TestPlanesAABB(main->CalculateFrustumPlanes(), m_bounds))
            return;
    }
    const bool leaf = !HasChildren();
    // In DeepGreater3 a walk started with deep 0 draws from the fourth level below the root
    // downwards, and also the leaves above that.
    if (mode == DrawGizmoMode::All || (mode == DrawGizmoMode::Leaf && leaf)
        || (mode == DrawGizmoMode::DeepGreater3 && (deep > 3 || leaf)))
        engine::Gizmos::DrawWireCube(m_bounds.center, m_bounds.Size());
    for (const auto& child : m_children) {
        if (child)
            child->DrawGizmo(mode, deep + 1, onlyVisibleGizmo);
    }
}

bool BoxCorners::Touches(const engine::Bounds& box) const
{
    const engine::Vector3 boxMin = box.Min();
    const engine::Vector3 boxMax = box.Max();
    return min.x <= boxMax.x && max.x >= boxMin.x && min.y <= boxMax.y && max.y >= boxMin.y && min.z <= boxMax.z
        && max.z >= boxMin.z;
}

bool BoxCorners::Contains(const engine::Vector3& point) const
{
    return point.x >= min.x && point.x <= max.x && point.y >= min.y && point.y <= max.y && point.z >= min.z
        && point.z <= max.z;
}

// The squared half-diagonal: a box of 10 by 4 by 2 gives 25 + 4 + 1 = 30.
float BoxCorners::ExtentsSqrMagnitude() const { return engine::Vector3(max * 0.5f - min * 0.5f).SqrMagnitude(); }

engine::Bounds BoxCorners::ToBounds() const { return TreeNode::FromMinMax(min, max); }

engine::Bounds TreeNode::FromMinMax(const engine::Vector3& min, const engine::Vector3& max)
{
    // Halving first keeps max - min from overflowing when the corners are the largest floats of opposite signs.
    engine::Bounds box;
    box.center = min * 0.5f + max * 0.5f;
    box.extents = max * 0.5f - min * 0.5f;
    return box;
}

engine::Bounds TreeNode::CalculationBounds(std::span<const Jobs::DrawInstance> instances)
{
    constexpr float largest = std::numeric_limits<float>::max();
    // Reversed extremes let the first instance replace both corners. With no instances they stay
    // reversed, giving centre 0 and extents of minus the largest float.
    glm::vec3 min(largest);
    glm::vec3 max(-largest);
    for (const Jobs::DrawInstance& instance : instances) {
        min = glm::min(min, glm::vec3(instance.Bounds.Min()));
        max = glm::max(max, glm::vec3(instance.Bounds.Max()));
    }
    return FromMinMax(min, max);
}

} // namespace Corvane::SceneManagement::SpatialStructure
