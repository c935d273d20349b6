// The see-through wall: restore, sweep, hide and draw see-through, then refill what is no longer hit.
#include "scene/scene_wall_block_modifier.h"

#include "scene/batch_mesh_material_map.h"
#include "scene/draw_job_schedule.h"
#include "scene/scene_arrangement.h"

#include "core/engine_extensions.h"

#include "engine/game_object.h"
#include "engine/physics/physics.h"
#include "engine/transform.h"

namespace Corvane::SceneManagement::Modifier {

namespace {

using Jobs::BatchMeshMaterialMap;

// The group an identifier names, when the schedule has it; a skipped submesh's mark names none.
Jobs::BatchMeshMaterial* GroupOf(Jobs::DrawJobSchedule& schedule, int combinedId)
{
    if (combinedId < 0)
        return nullptr;
    const int group = BatchMeshMaterialMap::GroupOf(combinedId);
    if (group >= schedule.GroupCount())
        return nullptr;
    Jobs::BatchMeshMaterial& found = schedule.GetMeshMaterial(group);
    return BatchMeshMaterialMap::IndexOf(combinedId) < found.InstanceCount() ? &found : nullptr;
}

} // namespace

SceneWallBlockModifier::SceneWallBlockModifier() : m_hits(MAX_HITS)
{
    m_batchMeshMaterials.reserve(64);
    m_modifiedIDs.reserve(128);
    m_lastFrameModifiedIDs.reserve(128);
}

void SceneWallBlockModifier::Restore(Jobs::DrawJobSchedule* schedule)
{
    if (schedule) {
        for (const int id : m_modifiedIDs) {
            if (Jobs::BatchMeshMaterial* group = GroupOf(*schedule, id))
                group->SetVisible(BatchMeshMaterialMap::IndexOf(id), true);
        }
    }
}

void SceneWallBlockModifier::Update(SceneArrangement& arrangement)
{
    SpatialStructure::SpatialAbstract* spatial = arrangement.Spatial();
    Jobs::DrawJobSchedule* schedule = spatial ? spatial->JobSchedule() : nullptr;
    // Identifiers name instances of one schedule: those taken from another arrangement's go back to it first.
    if (m_spatial.Get() != spatial) {
        SpatialStructure::SpatialAbstract* previous = m_spatial.Get();
        Restore(previous ? previous->JobSchedule() : nullptr);
        m_modifiedIDs.clear();
        m_spatial = engine::Ref<SpatialStructure::SpatialAbstract>(spatial);
    }
    if (!schedule)
        return;

    Restore(schedule);
    m_lastFrameModifiedIDs.insert(m_lastFrameModifiedIDs.end(), m_modifiedIDs.begin(), m_modifiedIDs.end());
    m_modifiedIDs.clear();

    const int count = engine::Physics::CapsuleCastNonAlloc(m_point1, m_point2, m_radius + RADIUS_MARGIN, m_direction,
                                                           m_hits, m_maxDistance, m_layerMask);
    for (int i = 0; i < count; ++i)
        HandleHit(*schedule, m_hits[static_cast<std::size_t>(i)]);

    for (const int id : m_lastFrameModifiedIDs) {
        if (Jobs::BatchMeshMaterial* group = GroupOf(*schedule, id))
            group->DrawOneMesh(BatchMeshMaterialMap::IndexOf(id));
    }
    m_lastFrameModifiedIDs.clear();
}

void SceneWallBlockModifier::HandleHit(Jobs::DrawJobSchedule& schedule, const engine::RaycastHit& hit)
{
    const engine::Transform* transform = hit.GetTransform();
    if (!transform)
        return;
    transform->GetGameObject()->GetComponentsInChildren(m_batchMeshMaterials);
    for (const BatchMeshMaterialMap* map : m_batchMeshMaterials) {
        // A map of another structure's schedule names instances this one does not have.
        if (map->ScheduleId() != schedule.Id())
            continue;
        for (const int id : map->CombinedIDs()) {
            if (MakeSeeThrough(schedule, id))
                Common::EngineExtensions::RemoveSwap(m_lastFrameModifiedIDs, id);
        }
    }
    m_batchMeshMaterials.clear();
}

bool SceneWallBlockModifier::MakeSeeThrough(Jobs::DrawJobSchedule& schedule, int combinedId)
{
    Jobs::BatchMeshMaterial* group = GroupOf(schedule, combinedId);
    const int index = BatchMeshMaterialMap::IndexOf(combinedId);
    // Not shown: its node is hidden, or this frame has already made it see-through.
    if (!group || !group->GetVisible(index))
        return false;
    group->SetVisible(index, false);
    group->DrawOneMeshInTransparent(index);
    m_modifiedIDs.push_back(combinedId);
    return true;
}

} // namespace Corvane::SceneManagement::Modifier
