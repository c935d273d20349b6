// Collecting the renderers, lights and particle systems below a spatial structure, and the trees' shared steps.
#include "scene/spatial_abstract.h"

#include "scene/batch_mesh_material_map.h"
#include "scene/bsp_tree_node.h"
#include "scene/quadtree_node.h"

#include "core/stat_service.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/particle_system_renderer.h"
#include "engine/transform.h"

#include <fmt/format.h>

namespace Corvane::SceneManagement::SpatialStructure {

// Turns the mesh renderers below an object into batched instances and sorts them into a tree for
// culling. Awake makes the schedule, Build fills it through BuildCollect and grows the tree from
// its instances, and CullVisible walks that tree. The schedule is the state they share, so Awake
// has to run before Build, which otherwise returns without building.
SpatialAbstract::SpatialAbstract() = default;

SpatialAbstract::~SpatialAbstract() = default;

void SpatialAbstract::Awake() { m_jobSchedule = std::make_unique<Jobs::DrawJobSchedule>(); }

void SpatialAbstract::OnDestroy()
{
    // Null when the component is destroyed without ever having woken.
    if (m_jobSchedule)
        m_jobSchedule->Dispose();
}

std::vector<SpecialSceneElement> SpatialAbstract::BuildCollect()
{
    // Dereferenced unchecked: Build calls this only once the schedule exists.
    Jobs::DrawJobSchedule& schedule = *m_jobSchedule;
    schedule.Prepare();
    engine::GameObject* self = GetGameObject();
    for (engine::MeshRenderer* renderer : self->GetComponentsInChildren<engine::MeshRenderer>()) {
        // A renderer another structure (one nested below, or one above) converted already stays with it.
        if (renderer->GetGameObject()->GetComponent<Jobs::BatchMeshMaterialMap>())
            continue;
        // The mesh comes from the filter on the renderer's own object. Without one there is
        // nothing to batch, so the renderer stays enabled.
        const auto* filter = renderer->GetGameObject()->GetComponent<engine::MeshFilter>();
        engine::Mesh* mesh = filter ? filter->GetSharedMesh() : nullptr;
        if (!mesh) {
            engine::Log::Error(fmt::format("{0} has no mesh filter with a mesh; the engine keeps drawing it",
                                           renderer->GetName()));
            continue;
        }
        // A renderer refused as a whole stays with the engine, which draws it unculled; one converted is disabled,
        // also when some of its submeshes were skipped, so nothing of it is drawn twice.
        if (schedule.ConvertRenderer(mesh, renderer))
            renderer->SetEnabled(false);
    }
    // Counts submeshes: two renderers with 3 and 1 submeshes, none skipped, give 4.
    m_rendererCount = static_cast<int>(schedule.Instances().size());

    std::vector<SpecialSceneElement> elements;
    elements.reserve(256);
    // The control flags combine: 3 collects lights (2) and particle systems (1), while 4 alone
    // collects nothing here.
    if (HasFlag(m_control, SpecialControlFlag::Light)) {
        for (engine::Light* light : self->GetComponentsInChildren<engine::Light>()) {
            // A directional light has no position that limits its reach, so no box could stand for
            // it in the tree. Area lights are left out too.
            if (light->IsAreaLight() || light->GetType() == engine::LightType::Directional)
                continue;
            // The y component is 0, so the box is flat at the light's height and spreads only
            // along x and z.
            const float range = light->GetRange();
            elements.emplace_back(SpecialControlFlag::Light,
                                  engine::Bounds(light->GetTransform()->GetPosition(), engine::Vector3(range, 0, range)),
                                  light);
        }
    }
    if (HasFlag(m_control, SpecialControlFlag::ParticleSystem)) {
        for (engine::ParticleSystemRenderer* renderer : self->GetComponentsInChildren<engine::ParticleSystemRenderer>()) {
            // The element holds the system, not its renderer, so a renderer without a system on
            // the same object is passed over.
            auto* system = renderer->GetGameObject()->GetComponent<engine::ParticleSystem>();
            if (!system)
                continue;
            // Only the x and z extents come from the renderer's bounds; the position is the
            // transform's. Both are read once, at build time.
            const engine::Vector3 extents = renderer->GetBounds().extents;
            elements.emplace_back(SpecialControlFlag::ParticleSystem,
                                  engine::Bounds(renderer->GetTransform()->GetPosition(),
                                                 engine::Vector3(extents.x, 0, extents.z)),
                                  system);
        }
    }
    return elements;
}

void SpatialAbstract::Reflect(engine::FieldList<SpatialAbstract>& fields)
{
    fields.Add("onlyVisibleGizmo", &SpatialAbstract::m_onlyVisibleGizmo).Add("control", &SpatialAbstract::m_control);
}

template <typename Node>
void TreeSpatial<Node>::Build()
{
    Jobs::DrawJobSchedule* schedule = JobSchedule();
    // The root doubles as the built mark. Before Awake there is no schedule and no root is made,
    // so a later call can still build.
    if (m_root || !schedule)
        return;
    // The order matters: this call fills the instance list that the root is built from, and the
    // lights and particle systems it returns can be placed only once the tree stands.
    std::vector<SpecialSceneElement> elements = BuildCollect();
    m_root = std::make_unique<Node>(*schedule, schedule->Instances(), 0);
    schedule->AfterBuild();
    m_root->ProcessSpecialSceneElement(std::move(elements));
}

template <typename Node>
void TreeSpatial<Node>::CullVisible(const Culling::CullMethodBase& cullMethod)
{
    if (!m_root)
        return;
    // Passed by reference through the walk, so the counter gets one sum for the whole tree.
    // Culling works the same when no stat service is registered.
    std::int64_t visited = 0;
    m_root->Cull(cullMethod, visited);
    if (Common::StatService* stats = Common::StatService::Get())
        stats->Increase(Common::StatService::StatName::CULL_PROCESS, visited);
}

template <typename Node>
void TreeSpatial<Node>::OnDrawGizmosSelected() const
{
    if (m_root)
        m_root->DrawGizmo(m_gizmoMode, 0, OnlyVisibleGizmo());
}

// The template's members are defined in this source file, so other files can link only against the
// node types instantiated here; a tree with a new node type needs its own line.
template class TreeSpatial<Quadtree::QuadtreeNode>;
template class TreeSpatial<BSP::BSPTreeNode>;

} // namespace Corvane::SceneManagement::SpatialStructure
