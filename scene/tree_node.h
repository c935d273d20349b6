// TreeNode: a box of the spatial tree, the instances kept in it rather than in a child, and the special elements
// that follow its visibility. Culling shows the nodes that touch the cull volume and hides the rest, writing the
// instances' flags only where a node's state changes.
#pragma once

#include "scene/cull_method_base.h"
#include "scene/draw_instance.h"
#include "scene/draw_job_schedule.h"
#include "scene/special_scene_element.h"

#include "engine/math.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace Corvane::SceneManagement::SpatialStructure {

// One instance of the batch schedule: its group and its index within the group.
struct NodeIndexInstance {
    int MaterialIndex = 0;
    int InstanceIndex = 0;
};

enum class DrawGizmoMode { All = 0, Leaf = 1, DeepGreater3 = 2 };

// The smallest width (x) and depth (z) of a node box that may still split.
inline constexpr float MIN_BOUNDS_SIZE = 5.0f;

// A box by its corners, for the split tests: a centre and extents would move a shared edge by rounding, and the
// tests on an edge must come out exactly.
struct BoxCorners {
    engine::Vector3 min;
    engine::Vector3 max;

    // Inclusive on every face.
    bool Touches(const engine::Bounds& box) const;
    bool Contains(const engine::Vector3& point) const;
    float ExtentsSqrMagnitude() const;
    engine::Bounds ToBounds() const;
};

class TreeNode {
public:
    virtual ~TreeNode();
    TreeNode(const TreeNode&) = delete;
    TreeNode& operator=(const TreeNode&) = delete;

    virtual bool HasChildren() const;

    // Counts this node in `visited`; when the volume shows its box, culls each child and then shows it, otherwise
    // hides it (and so its subtree).
    void Cull(const Culling::CullMethodBase& cullMethod, std::int64_t& visited);
    // Nothing when the state is already that; otherwise the kept instances' flags and the elements follow, and a
    // hidden node hides its children down to the first already hidden one.
    void SetVisible(bool visible);
    void SetInstances(std::span<const Jobs::DrawInstance> instances);
    // Each element goes into the first child whose box contains it whole, level by level; what no child takes
    // stays here.
    void ProcessSpecialSceneElement(std::vector<SpecialSceneElement> elements);
    // Wire boxes of the nodes the mode picks; with onlyVisibleGizmo, subtrees outside the main camera's view are
    // passed over.
    void DrawGizmo(DrawGizmoMode mode, int deep, bool onlyVisibleGizmo) const;

    const engine::Bounds& Bounds() const { return m_bounds; }
    bool IsVisible() const { return m_visible; }
    const std::vector<NodeIndexInstance>& Instances() const { return m_instances; }
    // Child slots in order; a slot may be empty.
    const std::vector<std::unique_ptr<TreeNode>>& Children() const { return m_children; }
    // Null when no element stays here.
    const std::vector<SpecialSceneElement>* SpecialSceneElements() const
    {
        return m_specialSceneElements ? &*m_specialSceneElements : nullptr;
    }

    // The box from the least to the greatest corner of every instance box; an empty span gives a box whose min lies
    // above its max, which touches nothing. Computed without overflow, so the empty box has finite extents.
    static engine::Bounds CalculationBounds(std::span<const Jobs::DrawInstance> instances);
    // The box from min to max, computed without overflow for any finite corners.
    static engine::Bounds FromMinMax(const engine::Vector3& min, const engine::Vector3& max);

protected:
    TreeNode(Jobs::DrawJobSchedule& schedule, std::size_t childSlots);

    engine::Bounds m_bounds;
    std::vector<std::unique_ptr<TreeNode>> m_children;
    bool m_visible = false;
    std::vector<NodeIndexInstance> m_instances;
    std::optional<std::vector<SpecialSceneElement>> m_specialSceneElements;
    Jobs::DrawJobSchedule* m_jobSchedule;
};

} // namespace Corvane::SceneManagement::SpatialStructure
