// SpatialAbstract: the component over a subtree of static meshes. When its arrangement starts it takes every mesh
// renderer below it away from the engine's drawing, hands each submesh to its batch schedule and sorts the
// instances into a tree that culling walks.
#pragma once

#include "scene/cull_method_base.h"
#include "scene/draw_job_schedule.h"
#include "scene/special_scene_element.h"
#include "scene/tree_node.h"

#include "engine/behaviour.h"
#include "engine/documents/field_list.h"

#include <memory>
#include <vector>

namespace Corvane::SceneManagement::SpatialStructure {

class SpatialAbstract : public engine::Behaviour {
public:
    ~SpatialAbstract() override;

    // Culls the tree against the volume and adds the nodes visited to the CULL_PROCESS counter; nothing before the
    // tree is built.
    virtual void CullVisible(const Culling::CullMethodBase& cullMethod) = 0;
    // Builds the tree once; a second call does nothing.
    virtual void Build() = 0;

    // The number of instances collected (submeshes, not renderers).
    int RendererCount() const { return m_rendererCount; }
    // The batch schedule, made when the component wakes and disposed when it is destroyed; null before waking.
    Jobs::DrawJobSchedule* JobSchedule() const { return m_jobSchedule.get(); }
    // The root node; null before Build.
    virtual const TreeNode* Root() const = 0;

    SpecialControlFlag Control() const { return m_control; }
    void SetControl(SpecialControlFlag control) { m_control = control; }

    // The editor's wire boxes of the tree while the object is selected.
    virtual void OnDrawGizmosSelected() const = 0;

    // "onlyVisibleGizmo", "control" (flags: 1 ParticleSystem, 2 Light, 4 VisualEffect).
    static void Reflect(engine::FieldList<SpatialAbstract>& fields);

    // The box of every instance box; see TreeNode::CalculationBounds.
    static engine::Bounds CalculationBounds(std::span<const Jobs::DrawInstance> instances)
    {
        return TreeNode::CalculationBounds(instances);
    }

protected:
    SpatialAbstract();

    void Awake() override;
    void OnDestroy() override;

    // Converts the mesh renderers below into instances (disabling each one converted) and returns the lights and
    // particle systems the control flags ask for, lights first.
    std::vector<SpecialSceneElement> BuildCollect();
    bool OnlyVisibleGizmo() const { return m_onlyVisibleGizmo; }

private:
    bool m_onlyVisibleGizmo = false;
    SpecialControlFlag m_control = SpecialControlFlag::None;
    int m_rendererCount = 0;
    std::unique_ptr<Jobs::DrawJobSchedule> m_jobSchedule;
};

// The two trees differ only in their nodes.
template <typename Node>
class TreeSpatial : public SpatialAbstract {
public:
    void CullVisible(const Culling::CullMethodBase& cullMethod) override;
    void Build() override;
    const TreeNode* Root() const override { return m_root.get(); }
    void OnDrawGizmosSelected() const override;

    DrawGizmoMode GizmoMode() const { return m_gizmoMode; }
    void SetGizmoMode(DrawGizmoMode mode) { m_gizmoMode = mode; }

protected:
    TreeSpatial() = default;

    std::unique_ptr<Node> m_root;
    DrawGizmoMode m_gizmoMode = DrawGizmoMode::Leaf;
};

} // namespace Corvane::SceneManagement::SpatialStructure
