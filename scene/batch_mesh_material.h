// BatchMeshMaterial: one group of instances that share a mesh, a material and a submesh, cut into chunks of 1024,
// each with its collecting job; it draws each chunk's visible instances with at most one single or instanced draw
// per call limit, and single instances for scene modifiers.
#pragma once

#include "scene/draw_instance.h"
#include "scene/draw_matrix_build_single_job.h"

#include "engine/assets/material.h"
#include "engine/assets/mesh.h"
#include "engine/jobs/job_system.h"
#include "engine/render/graphics.h"
#include "engine/render/renderer.h"

#include <memory>
#include <vector>

namespace Corvane::SceneManagement::Jobs {

class BatchMeshMaterial {
public:
    static constexpr int CHUNK_SIZE = 1024;

    BatchMeshMaterial(engine::Mesh* mesh, engine::Material* material, int subMeshIndex,
                      engine::ShadowCastingMode shadowCastingMode, bool receiveShadow, int meshMaterialIndex);
    ~BatchMeshMaterial();
    BatchMeshMaterial(const BatchMeshMaterial&) = delete;
    BatchMeshMaterial& operator=(const BatchMeshMaterial&) = delete;

    engine::Mesh* Mesh() const { return m_mesh.Get(); }
    engine::Material* Material() const { return m_material.Get(); }
    int SubMeshIndex() const { return m_subMeshIndex; }
    engine::ShadowCastingMode ShadowCastingMode() const { return m_shadowCastingMode; }
    bool ReceiveShadow() const { return m_receiveShadow; }
    int MeshMaterialIndex() const { return m_meshMaterialIndex; }

    // Build time: the instances in the order they joined; empty after Build.
    std::vector<DrawInstance>& Instances() { return m_instances; }
    // The number of instances, before and after Build.
    int InstanceCount() const { return m_instanceCount; }
    int ChunkCount() const { return static_cast<int>(m_buildJob.size()); }
    const DrawMatrixBuildSingleJob& Chunk(int chunk) const;

    // Makes the chunks and their jobs from the instances, then drops the build list.
    void Build();

    // The flag of the instance with that index in the group. Any jobs in flight are completed first, so the main
    // thread never touches what a worker is reading. An index outside the group throws IndexOutOfRangeException.
    void SetVisible(int index, bool visible);
    bool GetVisible(int index);

    // Clears every chunk's list and starts its job; all chunks may run at once.
    void Schedule();
    // Waits for every chunk's job.
    void Complete();
    // Per chunk: nothing without visible instances; one visible: a single draw for the main camera; more: instanced
    // draws for every camera, as many as the per-call limit needs.
    void Draw();
    // One single draw of the instance's stored matrix for the main camera, whatever its flag.
    void DrawOneMesh(int index);
    // The same with the see-through copy of the material (made on first use) and no shadow receiving.
    void DrawOneMeshInTransparent(int index);
    // Destroys the see-through copy and frees every chunk, after completing any jobs; a second call does nothing.
    void Dispose();

    // The see-through copy, once made; null before.
    engine::Material* TransparentMaterial() const { return m_transparentMaterial.get(); }

private:
    DrawMatrixBuildSingleJob& ChunkOf(int index, int& element);
    void CompleteIfScheduled();
    void DrawSingle(const engine::Matrix4x4& world, engine::Material& material, bool receiveShadow);
    engine::Material& SeeThroughMaterial();

    engine::Ref<engine::Mesh> m_mesh;
    engine::Ref<engine::Material> m_material;
    int m_subMeshIndex;
    engine::ShadowCastingMode m_shadowCastingMode;
    bool m_receiveShadow;
    int m_meshMaterialIndex;
    std::vector<DrawInstance> m_instances;
    int m_instanceCount = 0;
    std::vector<std::unique_ptr<DrawMatrixBuildSingleJob>> m_buildJob;
    std::vector<engine::JobHandle> m_jobHandle;
    std::unique_ptr<engine::Material> m_transparentMaterial;
    bool m_scheduled = false;
};

} // namespace Corvane::SceneManagement::Jobs
