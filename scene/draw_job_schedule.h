// DrawJobSchedule: the batch schedule of one spatial structure. At build time it turns every submesh of every
// accepted mesh renderer into an instance of the group of its mesh, material and submesh; per frame it schedules,
// completes and draws every group.
#pragma once

#include "scene/batch_mesh_material.h"
#include "scene/draw_instance.h"

#include "engine/assets/material.h"
#include "engine/assets/mesh.h"
#include "engine/render/mesh_renderer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace Corvane::SceneManagement::Jobs {

class DrawJobSchedule {
public:
    DrawJobSchedule();
    ~DrawJobSchedule();
    DrawJobSchedule(const DrawJobSchedule&) = delete;
    DrawJobSchedule& operator=(const DrawJobSchedule&) = delete;

    // A number no other schedule of the run has; the maps of converted renderers carry it.
    std::uint64_t Id() const { return m_id; }

    // Starts a build: an empty group map.
    void Prepare();
    // Records every submesh of the renderer as an instance and adds a BatchMeshMaterialMap to its object. Returns
    // false, with an error logged and nothing recorded, when the renderer cannot be converted at all (a submesh count
    // that differs from its material count, a call outside a build). A submesh whose new group's material has
    // instancing disabled, or whose identifier would not fit, is skipped with an error; its entry is SKIPPED.
    bool ConvertRenderer(engine::Mesh* mesh, engine::MeshRenderer* renderer);
    // The 32-bit hash of "<mesh id>_<material id>". Only a helper: groups are keyed by the exact mesh, material and
    // submesh, so two pairs whose texts hash alike never share a group.
    static int ComputeHash(const engine::Mesh& mesh, const engine::Material& material);
    // Ends the build: drops the group map and the instance list, then builds every group's chunks.
    void AfterBuild();

    // Build time: every instance in creation order; empty after AfterBuild.
    const std::vector<DrawInstance>& Instances() const { return m_instances; }
    int GroupCount() const { return static_cast<int>(m_meshMaterials.size()); }
    // The group at that position; an index outside the list throws IndexOutOfRangeException.
    BatchMeshMaterial& GetMeshMaterial(int index);

    // The same-named operation of every group, in creation order.
    void Schedule();
    void Complete();
    void Draw();
    // Safe to call twice; completes any jobs first.
    void Dispose();

private:
    using GroupKey = std::tuple<std::int64_t, std::int64_t, int>; // mesh, material, submesh

    // The group of that key, made when the material allows instancing; null (error logged) when it does not.
    BatchMeshMaterial* GroupFor(engine::Mesh& mesh, engine::Material* material, int subMeshIndex,
                                const engine::MeshRenderer& renderer);

    std::uint64_t m_id;
    std::optional<std::map<GroupKey, int>> m_meshMaterialContainer;
    std::vector<std::unique_ptr<BatchMeshMaterial>> m_meshMaterials;
    int m_meshMaterialIndex = 0;
    std::vector<DrawInstance> m_instances;
};

} // namespace Corvane::SceneManagement::Jobs
