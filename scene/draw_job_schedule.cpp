// Conversion of renderers into grouped instances, and the per-frame passes over the groups.
#include "scene/draw_job_schedule.h"

#include "scene/batch_mesh_material_map.h"

#include "core/errors.h"

#include "engine/game_object.h"
#include "engine/log.h"

#include <fmt/format.h>

#include <atomic>
#include <bit>
#include <limits>
#include <string>

namespace Corvane::SceneManagement::Jobs {

namespace {

// Turns renderers into instances grouped by mesh, material and submesh, then runs the groups frame
// by frame. A build goes Prepare, ConvertRenderer for each renderer, AfterBuild; the group map
// exists only between the first and the last. GroupFor finds or makes a group, and the instance's
// place in it becomes the combined identifier stored on the renderer's object. Each frame
// Schedule, Complete and Draw then pass over the same group list. This counter is atomic, so
// schedules made on different threads still get different numbers.
std::atomic<std::uint64_t> g_nextScheduleId{1};

// FNV-1a: stable within a run and across runs.
std::uint32_t HashText(const std::string& text)
{
    std::uint32_t hash = 2166136261u;
    for (const char c : text) {
        // Without the cast a negative char would be sign-extended and flip the upper 24 bits too;
        // byte 0xE9 must enter as 0x000000E9.
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 16777619u;
    }
    return hash;
}

// Group index × offset + index must be a signed 32-bit value, and the index must stay below the offset to be
// told apart from the next group's.
bool FitsCombinedId(int groupIndex, int index)
{
    // Widened to 64 bits before multiplying, so the sum cannot overflow before it is tested. Group
    // 2147 with index 483647 gives exactly 2147483647 and fits; index 483648 in that group does
    // not, nor does any index in group 2148.
    const std::int64_t combined = static_cast<std::int64_t>(groupIndex) * BatchMeshMaterialMap::MESH_MATERIAL_OFFSET + index;
    return index < BatchMeshMaterialMap::MESH_MATERIAL_OFFSET && combined <= std::numeric_limits<std::int32_t>::max();
}

} // namespace

// Numbers start at 1, so the 0 that a new BatchMeshMaterialMap holds matches no schedule.
DrawJobSchedule::DrawJobSchedule() : m_id(g_nextScheduleId.fetch_add(1)) {}

DrawJobSchedule::~DrawJobSchedule() { Dispose(); }

void DrawJobSchedule::Prepare()
{
    // Having a map at all is what marks a build as open; ConvertRenderer refuses to work without
    // one.
    m_meshMaterialContainer.emplace();
    m_meshMaterialIndex = 0;
}

int DrawJobSchedule::ComputeHash(const engine::Mesh& mesh, const engine::Material& material)
{
    // The bits are kept and only reread as signed, so a hash of 0xFFFFFFFF becomes -1.
    return std::bit_cast<std::int32_t>(HashText(fmt::format("{0}_{1}", mesh.GetInstanceID(), material.GetInstanceID())));
}

BatchMeshMaterial* DrawJobSchedule::GroupFor(engine::Mesh& mesh, engine::Material* material, int subMeshIndex,
                                             const engine::MeshRenderer& renderer)
{
    if (!material) {
        engine::Log::Error(fmt::format("{0} has no material for submesh {1}", renderer.GetName(), subMeshIndex));
        return nullptr;
    }
    const GroupKey key{mesh.GetInstanceID(), material->GetInstanceID(), subMeshIndex};
    // Looked up before the instancing check, so that check applies only when a group would be
    // made. A refused key is not remembered, and each later renderer using it logs the error
    // again.
    if (const auto found = m_meshMaterialContainer->find(key); found != m_meshMaterialContainer->end())
        return m_meshMaterials[static_cast<std::size_t>(found->second)].get();
    if (!material->GetEnableInstancing()) {
        engine::Log::Error(material->GetName() + " instancing is disabled");
        return nullptr;
    }
    // The index must equal the group's position in m_meshMaterials, because the lookup above and
    // GetMeshMaterial both use it as one. The counter and the list therefore grow together.
    const int index = m_meshMaterialIndex++;
    // The first renderer of a key sets the shadow modes for the whole group; later ones join
    // without theirs being compared. Each group is held by pointer, so its address survives growth
    // of the list.
    m_meshMaterials.push_back(std::make_unique<BatchMeshMaterial>(
        &mesh, material, subMeshIndex, renderer.GetShadowCastingMode(), renderer.GetReceiveShadows(), index));
    m_meshMaterialContainer->emplace(key, index);
    return m_meshMaterials.back().get();
}

bool DrawJobSchedule::ConvertRenderer(engine::Mesh* mesh, engine::MeshRenderer* renderer)
{
    if (!renderer)
        return false;
    if (!m_meshMaterialContainer) {
        engine::Log::Error(fmt::format("{0} cannot be converted: the batch schedule is not being built",
                                       renderer->GetName()));
        return false;
    }
    if (!mesh) {
        engine::Log::Error(fmt::format("{0} has no mesh to convert", renderer->GetName()));
        return false;
    }
    const std::vector<engine::Material*> materials = renderer->GetSharedMaterials();
    if (static_cast<std::size_t>(mesh->GetSubMeshCount()) != materials.size()) {
        engine::Log::Error("Only supports one-to-one correspondence between SubMesh and material : "
                           + renderer->GetName());
        return false;
    }
    // Added only after every check that rejects the whole renderer, so a refused one leaves its
    // object unchanged.
    auto* map = renderer->GetGameObject()->AddComponent<BatchMeshMaterialMap>();
    map->SetScheduleId(m_id);
    // Every entry starts as SKIPPED, so the loop can simply continue past a submesh that gets no
    // instance. The method still returns true then, even if all were skipped.
    map->SetCombinedIDs(std::vector<int>(materials.size(), BatchMeshMaterialMap::SKIPPED));
    const engine::Matrix4x4 world = renderer->GetLocalToWorldMatrix();
    const engine::Bounds bounds = renderer->GetBounds();
    for (std::size_t i = 0; i < materials.size(); ++i) {
        BatchMeshMaterial* group = GroupFor(*mesh, materials[i], static_cast<int>(i), *renderer);
        if (!group)
            continue;
        // The size before the push is the position the new instance will take.
        const int index = static_cast<int>(group->Instances().size());
        if (!FitsCombinedId(group->MeshMaterialIndex(), index)) {
            engine::Log::Error(fmt::format("{0}: submesh {1} is skipped, group {2} cannot name instance {3}",
                                           renderer->GetName(), i, group->MeshMaterialIndex(), index));
            continue;
        }
        DrawInstance instance;
        instance.World = world;
        instance.Bounds = bounds;
        instance.MaterialIndex = group->MeshMaterialIndex();
        instance.Index = index;
        instance.Visible = false;
        // Instance 42 of group 3 gets 3000042, which GroupOf and IndexOf split back into 3 and 42.
        // The check above keeps this int arithmetic in range.
        map->SetCombinedID(i, index + group->MeshMaterialIndex() * BatchMeshMaterialMap::MESH_MATERIAL_OFFSET);
        group->Instances().push_back(instance);
        m_instances.push_back(instance);
    }
    return true;
}

void DrawJobSchedule::AfterBuild()
{
    // From here ConvertRenderer is refused. Whatever needs Instances() must have read it before
    // this call, as the list is emptied next.
    m_meshMaterialContainer.reset();
    m_instances.clear();
    m_instances.shrink_to_fit();
    for (const auto& group : m_meshMaterials)
        group->Build();
}

BatchMeshMaterial& DrawJobSchedule::GetMeshMaterial(int index)
{
    if (index < 0 || index >= GroupCount())
        throw IndexOutOfRangeException(
            fmt::format("Group {0} is outside a batch schedule of {1} groups.", index, GroupCount()));
    return *m_meshMaterials[static_cast<std::size_t>(index)];
}

void DrawJobSchedule::Schedule()
{
    // Every group is started before Complete waits for any, so their jobs can overlap.
    for (const auto& group : m_meshMaterials)
        group->Schedule();
}

void DrawJobSchedule::Complete()
{
    for (const auto& group : m_meshMaterials)
        group->Complete();
}

void DrawJobSchedule::Draw()
{
    for (const auto& group : m_meshMaterials)
        group->Draw();
}

void DrawJobSchedule::Dispose()
{
    // The groups stay in the list, so GroupCount is unchanged, and the destructor disposes each of
    // them again after an explicit call.
    for (const auto& group : m_meshMaterials)
        group->Dispose();
}

} // namespace Corvane::SceneManagement::Jobs
