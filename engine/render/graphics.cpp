// Graphics draws: checked, then appended to the current frame's record with a snapshot of the material.
#include "engine/render/graphics.h"

#include "engine/log.h"
#include "engine/render/camera.h"
#include "engine/render/draw_record.h"
#include "engine/render/frame_renderer.h"

#include <fmt/format.h>

namespace engine {

namespace {

// Turns mesh draw requests into entries of the current frame's record. Each public call validates
// its arguments first, so a refused draw leaves the record untouched. Append then fills in one
// DrawCall, and the caller adds the matrices to the record's shared matrix store and sets the
// count. A draw finds its matrices by start index and count, so those steps must stay together and
// in that order.
bool CheckDraw(const char* operation, const Mesh* mesh, const Material* material, int subMeshIndex)
{
    if (!mesh || !material) {
        Log::Error(fmt::format("{0}: the mesh and the material must not be null.", operation));
        return false;
    }
    if (subMeshIndex < 0 || subMeshIndex >= mesh->GetSubMeshCount()) {
        Log::Error(fmt::format("{0}: the mesh '{1}' has no submesh {2}.", operation, mesh->GetName(), subMeshIndex));
        return false;
    }
    return true;
}

// Expects arguments that passed CheckDraw, as it dereferences the mesh unchecked. The returned
// draw has no matrix count yet; the caller must set it after storing the matrices.
DrawCall& Append(DrawKind kind, Mesh* mesh, int subMeshIndex, const Material& material, Camera* camera, int layer,
                 const MaterialPropertyBlock* properties, ShadowCastingMode castShadows, bool receiveShadows)
{
    detail::InstallFrameRenderer();
    FrameRecord& record = DrawRecorder::Current();
    DrawCall& draw = record.draws.emplace_back();
    draw.kind = kind;
    draw.mesh = Ref<Mesh>(mesh);
    draw.meshId = mesh->GetInstanceID();
    draw.subMeshIndex = subMeshIndex;
    draw.material = material.Snapshot();
    // Taken before the caller appends, so it points at the draw's first matrix: with 5 matrices
    // already stored, a draw of 3 gets firstMatrix 5 and covers indices 5 to 7.
    draw.firstMatrix = record.matrices.size();
    // Zero stands for every camera; RenderPlain tests for it when it picks the draws of a camera.
    draw.cameraId = camera ? camera->GetInstanceID() : 0;
    draw.layer = layer;
    draw.shadowCasting = castShadows;
    draw.receiveShadows = receiveShadows;
    draw.emptyProperties = properties == nullptr || properties->IsEmpty();
    return draw;
}

} // namespace

void Graphics::DrawMesh(Mesh* mesh, const Matrix4x4& matrix, Material* material, int layer, Camera* camera,
                        int subMeshIndex, const MaterialPropertyBlock* properties, ShadowCastingMode castShadows,
                        bool receiveShadows)
{
    if (!CheckDraw("Graphics.DrawMesh", mesh, material, subMeshIndex))
        return;
    DrawCall& draw = Append(DrawKind::Single, mesh, subMeshIndex, *material, camera, layer, properties, castShadows,
                            receiveShadows);
    // The matrices live in a separate vector from the draws, so growing it does not invalidate the
    // draw reference.
    DrawRecorder::Current().matrices.push_back(matrix);
    draw.matrixCount = 1;
}

bool Graphics::DrawMeshInstanced(Mesh* mesh, int subMeshIndex, Material* material, std::span<const Matrix4x4> matrices,
                                 const MaterialPropertyBlock* properties, ShadowCastingMode castShadows,
                                 bool receiveShadows, int layer, Camera* camera)
{
    if (!CheckDraw("Graphics.DrawMeshInstanced", mesh, material, subMeshIndex))
        return false;
    if (matrices.size() > static_cast<std::size_t>(MAX_INSTANCES_PER_DRAW)) {
        Log::Error(fmt::format("Graphics.DrawMeshInstanced: {0} instances, but one draw takes at most {1}.",
                               matrices.size(), MAX_INSTANCES_PER_DRAW));
        return false;
    }
    if (!material->GetEnableInstancing()) {
        Log::Error(fmt::format("Graphics.DrawMeshInstanced: the material '{0}' does not enable instancing.",
                               material->GetName()));
        return false;
    }
    // Comes after the checks, so an empty span still fails with a bad mesh, submesh or material,
    // but otherwise counts as success without adding a draw.
    if (matrices.empty())
        return true;
    DrawCall& draw = Append(DrawKind::Instanced, mesh, subMeshIndex, *material, camera, layer, properties,
                            castShadows, receiveShadows);
    std::vector<Matrix4x4>& store = DrawRecorder::Current().matrices;
    store.insert(store.end(), matrices.begin(), matrices.end());
    draw.matrixCount = matrices.size();
    return true;
}

} // namespace engine
