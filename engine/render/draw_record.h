// The record of one rendered frame: every mesh draw issued, and per camera what it showed and the commands of its
// passes, in order. Tests and tools read it to see what would have been drawn.
#pragma once

#include "engine/assets/material.h"
#include "engine/assets/mesh.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/render/render_state.h"
#include "engine/render/render_target.h"
#include "engine/render/renderer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class Camera;

enum class DrawKind { Single, Instanced };

// One Graphics draw as it was issued.
struct DrawCall {
    DrawKind kind = DrawKind::Single;
    Ref<Mesh> mesh;
    std::int64_t meshId = 0;
    int subMeshIndex = 0;
    std::shared_ptr<const MaterialSnapshot> material;
    // Its world matrices in the frame's matrix store: FrameRecord::Matrices(draw).
    std::size_t firstMatrix = 0;
    std::size_t matrixCount = 0;
    // 0: every camera; else the one camera's instance id.
    std::int64_t cameraId = 0;
    int layer = 0;
    ShadowCastingMode shadowCasting = ShadowCastingMode::On;
    bool receiveShadows = true;
    bool emptyProperties = true;
};

enum class RenderCommandKind { DrawMeshes, DrawRenderers, ClearRenderTarget, GetTemporary, ReleaseTemporary, Blit,
                               SetGlobalTexture, BeginSample, EndSample };

// One step of a camera's rendering. Only the members of its kind are set.
struct RenderCommand {
    RenderCommandKind kind = RenderCommandKind::DrawMeshes;
    // The command buffer that carried it, or the pass that drew.
    std::string buffer;
    // Temporaries and global textures: the property name; samples: the sample name.
    std::string name;
    RenderTargetIdentifier source;
    RenderTargetIdentifier destination;
    // Temporaries; blits: the destination's size as resolved.
    RenderTextureDescriptor descriptor;
    std::shared_ptr<const MaterialSnapshot> material;
    int materialPass = -1;
    bool clearDepth = false;
    bool clearColor = false;
    // DrawRenderers: what was drawn (instance ids, in draw order), with which tags, filter and state.
    std::vector<std::int64_t> renderers;
    std::vector<std::string> passTags;
    std::int32_t layerMask = 0;
    RenderStateBlock stateBlock;
    // DrawMeshes: the indexes in FrameRecord::draws that this camera showed.
    std::vector<std::size_t> draws;
};

struct PassRecord {
    std::string name;
    int renderPassEvent = 0;
};

struct CameraFrame {
    Ref<Camera> camera;
    std::int64_t cameraId = 0;
    std::string cameraName;
    // The renderer of the pipeline that drew it; -1 when no pipeline is active.
    int rendererIndex = -1;
    // The passes executed, in order.
    std::vector<PassRecord> passes;
    std::vector<RenderCommand> commands;

    // Every draw this camera showed, over all its DrawMeshes commands.
    std::vector<std::size_t> ShownDraws() const;
    const RenderCommand* FindCommand(RenderCommandKind kind, std::string_view buffer = {}) const;
    std::size_t CountCommands(RenderCommandKind kind) const;
};

// What the cameras of a frame showed, as the profiler counts it.
struct RenderedTotals {
    std::int64_t batches = 0;
    std::int64_t triangles = 0;
    std::int64_t vertices = 0;
};

class FrameRecord {
public:
    // The frame count at the render step that completed it; 0 before any.
    std::int64_t frame = 0;
    std::vector<DrawCall> draws;
    std::vector<Matrix4x4> matrices;
    std::vector<CameraFrame> cameras;

    std::span<const Matrix4x4> Matrices(const DrawCall& draw) const;
    const CameraFrame* ForCamera(const Camera* camera) const;
    // Draws of one kind, and the instances drawn by all draws.
    std::size_t CountDraws(DrawKind kind) const;
    std::size_t CountInstances() const;
    // Over every camera: each mesh draw it showed is one batch of its mesh's triangles and vertices times its
    // instances (a submesh draw counts the whole mesh, which keeps no counts per submesh; a mesh destroyed since
    // counts none); each renderer a pass drew is one batch, its geometry not counted.
    RenderedTotals CountRendered() const;
    // Empties it, keeping the room for the next frame.
    void Clear();
};

class DrawRecorder {
public:
    // The frame being recorded: draws issued since the last render step.
    static FrameRecord& Current();
    // The last frame whose render step has run.
    static const FrameRecord& Last();
    // The render step's end: the current record becomes the last one and a cleared one takes its place.
    static void FinishFrame(std::int64_t frame);
};

} // namespace engine
