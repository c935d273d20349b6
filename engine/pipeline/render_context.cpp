// Executing command buffers and drawing renderers into a camera's record.
#include "engine/pipeline/render_context.h"

#include "engine/assets/texture.h"
#include "engine/game_object.h"
#include "engine/pipeline/shader_passes.h"

#include <algorithm>

namespace engine {

// Applies recorded commands to shared shader state and writes them into a camera's frame. Two
// static maps hold the live temporaries and the global textures, and both outlive a single camera.
// ExecuteCommandBuffer updates them command by command, so what a lookup returns depends on what
// has been executed so far. DrawRenderers and DrawMeshes leave the maps alone: they filter the
// culled renderers or the frame's draws and append one command that lists what is left.
std::map<int, RenderTextureDescriptor>& ShaderGlobals::Temporaries()
{
    static std::map<int, RenderTextureDescriptor> temporaries;
    return temporaries;
}

std::map<int, RenderTargetIdentifier>& ShaderGlobals::Globals()
{
    static std::map<int, RenderTargetIdentifier> globals;
    return globals;
}

std::optional<RenderTextureDescriptor> ShaderGlobals::Temporary(int propertyId)
{
    const auto found = Temporaries().find(propertyId);
    if (found == Temporaries().end())
        return std::nullopt;
    return found->second;
}

RenderTargetIdentifier ShaderGlobals::GlobalTexture(int propertyId)
{
    const auto found = Globals().find(propertyId);
    if (found == Globals().end())
        return {};
    const RenderTargetIdentifier& target = found->second;
    // The map keeps an identifier after its target has gone, so validity is checked on reading. A
    // global that names temporary 7 reads as none once 7 is released, and is readable again when 7
    // is next created.
    if (target.kind == RenderTargetKind::Temporary && !Temporary(target.propertyId))
        return {};
    if (target.kind == RenderTargetKind::Texture && !target.texture)
        return {};
    return target;
}

RenderTargetIdentifier ShaderGlobals::GlobalTexture(std::string_view name)
{
    return GlobalTexture(Shader::PropertyToID(name));
}

// Global textures stay in their map; those that name a temporary simply read as none from here on.
void ShaderGlobals::ReleaseAllTemporaries() { Temporaries().clear(); }

RenderTextureDescriptor ScriptableRenderContext::Resolve(const RenderTargetIdentifier& target) const
{
    switch (target.kind) {
    case RenderTargetKind::CameraTarget:
        return m_camera.cameraTargetDescriptor;
    case RenderTargetKind::Temporary:
        // A temporary that is not alive gives a default descriptor instead of an error, as do a
        // missing texture and a target of kind None.
        return ShaderGlobals::Temporary(target.propertyId).value_or(RenderTextureDescriptor{});
    case RenderTargetKind::Texture:
        if (const Texture* texture = target.texture.Get())
            return RenderTextureDescriptor{texture->GetWidth(), texture->GetHeight()};
        break;
    case RenderTargetKind::None:
        break;
    }
    return {};
}

void ScriptableRenderContext::ExecuteCommandBuffer(const CommandBuffer& buffer)
{
    for (const RenderCommand& recorded : buffer.GetCommands()) {
        // Changes below go to the frame's copy, so the buffer stays as recorded and can be
        // executed again.
        RenderCommand& command = m_frame.commands.emplace_back(recorded);
        switch (command.kind) {
        case RenderCommandKind::GetTemporary:
            ShaderGlobals::Temporaries().insert_or_assign(command.destination.propertyId, command.descriptor);
            break;
        case RenderCommandKind::ReleaseTemporary:
            ShaderGlobals::Temporaries().erase(command.destination.propertyId);
            break;
        case RenderCommandKind::SetGlobalTexture:
            // The command identifies the property by name, so the id is looked up again. The
            // source need not be alive yet, since GlobalTexture checks that on reading.
            ShaderGlobals::Globals().insert_or_assign(Shader::PropertyToID(command.name), command.source);
            break;
        case RenderCommandKind::Blit:
            // The size is settled at execution and not at recording, because a temporary may be
            // created earlier in this same buffer and later be given another description.
            command.descriptor = Resolve(command.destination);
            break;
        default:
            break;
        }
    }
}

namespace {

// The render queue a renderer draws at for these tags: its first material whose shader has one of them.
std::optional<int> DrawQueue(const Renderer& renderer, const std::vector<std::string>& tags)
{
    for (const Material* material : renderer.GetSharedMaterials()) {
        if (!material)
            continue;
        for (const std::string& tag : ShaderPasses::Tags(material->GetShaderName())) {
            // With an empty tag list nothing matches, so the renderer gets no queue and
            // DrawRenderers leaves it out.
            if (std::find(tags.begin(), tags.end(), tag) != tags.end())
                return material->GetRenderQueue();
        }
    }
    return std::nullopt;
}

bool InLayerMask(std::int32_t mask, int layer)
{
    // The range test comes first because shifting a 32-bit value by a negative count or by 32 and
    // more is undefined. A mask of 5 has bits 0 and 2 set, so layers 0 and 2 pass and layer 1 does
    // not; a mask of -1 lets all 32 layers through.
    return layer >= 0 && layer < 32 && ((static_cast<std::uint32_t>(mask) >> layer) & 1u);
}

} // namespace

void ScriptableRenderContext::DrawRenderers(const std::string& passName, const CullingResults& culling,
                                            const DrawingSettings& drawing, const FilteringSettings& filtering,
                                            const RenderStateBlock* stateBlock)
{
    struct Candidate {
        const Renderer* renderer;
        int queue;
    };
    std::vector<Candidate> drawn;
    for (const Renderer* renderer : culling.visibleRenderers) {
        if (!InLayerMask(filtering.layerMask, renderer->GetGameObject()->GetLayer()))
            continue;
        // One shared bit is enough: masks 6 and 3 have bit 1 in common and pass, while 4 and 3 do
        // not.
        if ((renderer->GetRenderingLayerMask() & filtering.renderingLayerMask) == 0)
            continue;
        if (filtering.excludeMotionVectorObjects && renderer->HasMotionVectors())
            continue;
        const std::optional<int> queue = DrawQueue(*renderer, drawing.shaderTags);
        // Both ends of the range are included. A renderer with no queue has no material for the
        // requested tags.
        if (!queue || *queue < filtering.renderQueueMin || *queue > filtering.renderQueueMax)
            continue;
        drawn.push_back({renderer, *queue});
    }
    if (drawing.sorting != SortingCriteria::None) {
        // Renderers equal in sorting layer and queue keep their culling order, which needs the
        // stable sort. Layer and queue pairs (1, 2000), (0, 3000), (0, 2000) come out as (0,
        // 2000), (0, 3000), (1, 2000).
        std::stable_sort(drawn.begin(), drawn.end(), [](const Candidate& a, const Candidate& b) {
            if (a.renderer->GetSortingLayer() != b.renderer->GetSortingLayer())
                return a.renderer->GetSortingLayer() < b.renderer->GetSortingLayer();
            return a.queue < b.queue;
        });
    }
    // The command is appended even when no renderer is left, so the record still shows that the
    // pass drew.
    RenderCommand& command = m_frame.commands.emplace_back();
    command.kind = RenderCommandKind::DrawRenderers;
    command.buffer = passName;
    command.passTags = drawing.shaderTags;
    command.layerMask = filtering.layerMask;
    command.stateBlock = stateBlock ? *stateBlock : RenderStateBlock();
    for (const Candidate& candidate : drawn)
        command.renderers.push_back(candidate.renderer->GetInstanceID());
}

void ScriptableRenderContext::DrawMeshes(const std::string& passName, const FrameRecord& record,
                                         const FilteringSettings& filtering)
{
    RenderCommand& command = m_frame.commands.emplace_back();
    command.kind = RenderCommandKind::DrawMeshes;
    command.buffer = passName;
    const std::int64_t cameraId = m_camera.camera ? m_camera.camera->GetInstanceID() : 0;
    for (std::size_t i = 0; i < record.draws.size(); ++i) {
        const DrawCall& draw = record.draws[i];
        // A draw with camera id 0 is meant for any camera; another id must match this one.
        if (draw.cameraId != 0 && draw.cameraId != cameraId)
            continue;
        // Without a camera no draw gets past this test, and the command stays in the record with
        // an empty list.
        if (!m_camera.camera || !m_camera.camera->SeesLayer(draw.layer))
            continue;
        // A draw without a material counts as queue 0, so it is kept only when the range includes
        // 0.
        const int queue = draw.material ? draw.material->renderQueue : 0;
        if (queue < filtering.renderQueueMin || queue > filtering.renderQueueMax)
            continue;
        // Stores the position in record.draws and not the draw itself, so the index is valid only
        // with that record and while its order stands.
        command.draws.push_back(i);
    }
}

} // namespace engine
