// Groups: chunking, flags, scheduling and the draws of the collected matrices.
#include "scene/batch_mesh_material.h"

#include "core/errors.h"

#include "engine/render/camera.h"

#include <fmt/format.h>

#include <algorithm>
#include <span>

namespace Corvane::SceneManagement::Jobs {

namespace {

// Shared by every group: passed to every draw, and the property ids of the see-through copy, looked up once.
const engine::MaterialPropertyBlock& EmptyBlock()
{
    // Built on the first call and kept for the whole run, so draws can be handed its address.
    static const engine::MaterialPropertyBlock block;
    return block;
}

struct SeeThroughIds {
    int SrcBlend = engine::Shader::PropertyToID("_SrcBlend");
    int DstBlend = engine::Shader::PropertyToID("_DstBlend");
    int ZWrite = engine::Shader::PropertyToID("_ZWrite");
    int BaseColor = engine::Shader::PropertyToID("_BaseColor");
    int Surface = engine::Shader::PropertyToID("_Surface");
};

const SeeThroughIds& Ids()
{
    // Being local to the function, the ids are looked up at the first see-through copy and not
    // while the program's statics are set up.
    static const SeeThroughIds ids;
    return ids;
}

// The engine's blend factors source alpha and one minus source alpha, and the transparent render queue.
constexpr int BLEND_SOURCE_ALPHA = 5;
constexpr int BLEND_ONE_MINUS_SOURCE_ALPHA = 10;
constexpr int TRANSPARENT_QUEUE = 3000;

} // namespace

BatchMeshMaterial::BatchMeshMaterial(engine::Mesh* mesh, engine::Material* material, int subMeshIndex,
                                     engine::ShadowCastingMode shadowCastingMode, bool receiveShadow,
                                     int meshMaterialIndex)
    : m_mesh(mesh), m_material(material), m_subMeshIndex(subMeshIndex), m_shadowCastingMode(shadowCastingMode),
      m_receiveShadow(receiveShadow), m_meshMaterialIndex(meshMaterialIndex)
{
}

BatchMeshMaterial::~BatchMeshMaterial() { Dispose(); }

const DrawMatrixBuildSingleJob& BatchMeshMaterial::Chunk(int chunk) const
{
    // Unlike the other accessors this one does not wait for running jobs, so call Complete before
    // reading results through it.
    if (chunk < 0 || chunk >= ChunkCount())
        throw IndexOutOfRangeException(fmt::format("Chunk {0} is outside a group of {1} chunks.", chunk, ChunkCount()));
    return *m_buildJob[static_cast<std::size_t>(chunk)];
}

// Cuts the list into runs of CHUNK_SIZE in joining order: 2500 instances give chunks of 1024, 1024
// and 452. InstanceCount stays 0 until this runs.
void BatchMeshMaterial::Build()
{
    m_instanceCount = static_cast<int>(m_instances.size());
    const std::span<const DrawInstance> all(m_instances);
    for (std::size_t first = 0; first < all.size(); first += CHUNK_SIZE) {
        auto job = std::make_unique<DrawMatrixBuildSingleJob>();
        job->Init(all.subspan(first, std::min<std::size_t>(CHUNK_SIZE, all.size() - first)));
        m_buildJob.push_back(std::move(job));
    }
    // One empty handle per chunk, so that Schedule can assign by the same index and Complete can
    // walk the whole list.
    m_jobHandle.assign(m_buildJob.size(), engine::JobHandle());
    // Clearing ends the elements that the spans passed to Init looked at, so it must follow the
    // loop. It keeps the capacity, hence the request to shrink.
    m_instances.clear();
    m_instances.shrink_to_fit();
}

// Maps an index in the group to its chunk and the place within it: 1500 gives chunk 1, element
// 476. This relies on Build having filled every chunk but the last.
DrawMatrixBuildSingleJob& BatchMeshMaterial::ChunkOf(int index, int& element)
{
    // The negative test is needed on its own, because division rounds toward zero: -5 / 1024 is 0,
    // which looks like a valid chunk.
    if (index < 0 || index >= m_instanceCount || index / CHUNK_SIZE >= ChunkCount())
        throw IndexOutOfRangeException(
            fmt::format("Instance {0} is outside group {1} of {2} instances.", index, m_meshMaterialIndex,
                        m_instanceCount));
    element = index % CHUNK_SIZE;
    return *m_buildJob[static_cast<std::size_t>(index / CHUNK_SIZE)];
}

// Gate used before the main thread touches chunk data; it costs one test when nothing is running.
void BatchMeshMaterial::CompleteIfScheduled()
{
    if (m_scheduled)
        Complete();
}

void BatchMeshMaterial::SetVisible(int index, bool visible)
{
    CompleteIfScheduled();
    int element = 0;
    // The object expression is evaluated before the arguments, so element already holds the value
    // ChunkOf wrote when it is passed on.
    ChunkOf(index, element).SetVisible(element, visible);
}

bool BatchMeshMaterial::GetVisible(int index)
{
    CompleteIfScheduled();
    int element = 0;
    return ChunkOf(index, element).GetVisible(element);
}

void BatchMeshMaterial::Schedule()
{
    // Jobs of an earlier call must end before Reset clears the lists they fill.
    CompleteIfScheduled();
    for (std::size_t chunk = 0; chunk < m_buildJob.size(); ++chunk) {
        m_buildJob[chunk]->Reset();
        m_jobHandle[chunk] = m_buildJob[chunk]->StartSchedule();
    }
    // A group without chunks has started nothing and so has nothing to wait for.
    m_scheduled = !m_buildJob.empty();
}

void BatchMeshMaterial::Complete()
{
    for (const engine::JobHandle& handle : m_jobHandle)
        handle.Complete();
    // Lowered only after the last wait, so a false flag means that no job is still running.
    m_scheduled = false;
}

// The material and shadow flag are parameters because the see-through draw passes its own copy and
// false, while mesh, submesh and casting mode come from the group.
void BatchMeshMaterial::DrawSingle(const engine::Matrix4x4& world, engine::Material& material, bool receiveShadow)
{
    // Single draws are for the main camera only; without one there is no camera to draw them for.
    engine::Camera* main = engine::Camera::Main();
    if (!main)
        return;
    engine::Graphics::DrawMesh(m_mesh.Get(), world, &material, 0, main, m_subMeshIndex, &EmptyBlock(),
                               m_shadowCastingMode, receiveShadow);
}

void BatchMeshMaterial::Draw()
{
    // The spans read below view what the jobs collect, so the jobs have to be finished first.
    CompleteIfScheduled();
    engine::Material* material = m_material.Get();
    if (!material || !m_mesh)
        return;
    for (const auto& job : m_buildJob) {
        const std::span<const engine::Matrix4x4> visible = job->GetVisibleWorldArray();
        if (visible.empty())
            continue;
        if (visible.size() == 1) {
            DrawSingle(visible.front(), *material, m_receiveShadow);
            continue;
        }
        // A chunk holds more matrices than one instanced draw takes: it is split over as few calls as that needs.
        constexpr std::size_t limit = engine::Graphics::MAX_INSTANCES_PER_DRAW;
        for (std::size_t first = 0; first < visible.size(); first += limit) {
            // The last call takes what is left: with a limit of 500, 1024 visible matrices would
            // go out as 500, 500 and 24.
            engine::Graphics::DrawMeshInstanced(m_mesh.Get(), m_subMeshIndex, material,
                                                visible.subspan(first, std::min(limit, visible.size() - first)),
                                                &EmptyBlock(), m_shadowCastingMode, m_receiveShadow, 0);
        }
    }
}

void BatchMeshMaterial::DrawOneMesh(int index)
{
    CompleteIfScheduled();
    int element = 0;
    // The index is checked before the material, so a bad one throws even when the material is
    // gone.
    const engine::Matrix4x4& world = ChunkOf(index, element).GetWorldMatrix(element);
    if (engine::Material* material = m_material.Get())
        DrawSingle(world, *material, m_receiveShadow);
}

void BatchMeshMaterial::DrawOneMeshInTransparent(int index)
{
    CompleteIfScheduled();
    int element = 0;
    const engine::Matrix4x4& world = ChunkOf(index, element).GetWorldMatrix(element);
    // SeeThroughMaterial dereferences the source material on first use, so it must not be called
    // without one.
    if (m_material)
        DrawSingle(world, SeeThroughMaterial(), false);
}

engine::Material& BatchMeshMaterial::SeeThroughMaterial()
{
    // The copy is made once and kept until Dispose, so later changes to the source material's
    // settings do not reach it.
    if (!m_transparentMaterial) {
        auto copy = std::make_unique<engine::Material>(*m_material.Get());
        const SeeThroughIds& ids = Ids();
        copy->SetFloat(ids.Surface, 1.0f);
        copy->SetOverrideTag("RenderType", "Transparent");
        // With these factors an output alpha of 0.1 keeps a tenth of the new colour and nine
        // tenths of what is behind it.
        copy->SetInt(ids.SrcBlend, BLEND_SOURCE_ALPHA);
        copy->SetInt(ids.DstBlend, BLEND_ONE_MINUS_SOURCE_ALPHA);
        // Without depth writes the see-through mesh does not hide what is drawn behind it later.
        copy->SetInt(ids.ZWrite, 0);
        const engine::Color base = copy->GetColor(ids.BaseColor);
        // The colour is kept and just the alpha replaced, whatever it was in the source.
        copy->SetColor(ids.BaseColor, engine::Color(base.r, base.g, base.b, 0.1f));
        copy->SetRenderQueue(TRANSPARENT_QUEUE);
        // This class draws the copy one mesh at a time through DrawSingle, never instanced.
        copy->SetEnableInstancing(false);
        m_transparentMaterial = std::move(copy);
    }
    return *m_transparentMaterial;
}

void BatchMeshMaterial::Dispose()
{
    // Waiting comes first, so no worker is still using a chunk when it is freed.
    CompleteIfScheduled();
    if (m_transparentMaterial) {
        engine::Object::Destroy(m_transparentMaterial.get());
        // The null pointer left here makes a later call skip the material.
        m_transparentMaterial.reset();
    }
    // The entries stay in the list, so after an explicit call the destructor disposes each job
    // again; the job's Dispose has to accept that.
    for (const auto& job : m_buildJob)
        job->Dispose();
}

} // namespace Corvane::SceneManagement::Jobs
