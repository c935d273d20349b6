// Command buffers: commands recorded by passes and carried out when the render context executes the buffer; a pool
// lends them out by name; profiling scopes bracket commands with samples.
#pragma once

#include "engine/assets/material.h"
#include "engine/render/draw_record.h"
#include "engine/render/render_target.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class CommandBuffer {
public:
    explicit CommandBuffer(std::string name = {}) : m_name(std::move(name)) {}

    const std::string& GetName() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    const std::vector<RenderCommand>& GetCommands() const { return m_commands; }
    void Clear() { m_commands.clear(); }

    void ClearRenderTarget(bool clearDepth, bool clearColor);
    // A temporary target named by a shader property id; asking again for a live one gives it the new description.
    void GetTemporaryRT(int propertyId, const RenderTextureDescriptor& descriptor);
    // Releasing one that is not there does nothing.
    void ReleaseTemporaryRT(int propertyId);
    // A copy scaling to the destination's size; with a material, through its pass `pass`.
    void Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& destination);
    void Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& destination, const Material* material,
              int pass);
    void SetGlobalTexture(int propertyId, const RenderTargetIdentifier& texture);
    void BeginSample(std::string_view name);
    void EndSample(std::string_view name);

private:
    RenderCommand& Add(RenderCommandKind kind);

    std::string m_name;
    std::vector<RenderCommand> m_commands;
};

class CommandBufferPool {
public:
    // A cleared buffer with that name, reused when one is free.
    static CommandBuffer* Get(std::string_view name);
    // Clears it and takes it back; a buffer not lent out by the pool is ignored.
    static void Release(CommandBuffer* buffer);
    static std::size_t FreeCount();
    static std::size_t LentCount();
};

// A named sample; scopes record its begin and end.
class ProfilingSampler {
public:
    explicit ProfilingSampler(std::string name) : m_name(std::move(name)) {}
    const std::string& GetName() const { return m_name; }

private:
    std::string m_name;
};

class ProfilingScope {
public:
    ProfilingScope(CommandBuffer* buffer, const ProfilingSampler& sampler);
    ~ProfilingScope();
    ProfilingScope(const ProfilingScope&) = delete;
    ProfilingScope& operator=(const ProfilingScope&) = delete;

private:
    CommandBuffer* m_buffer;
    const ProfilingSampler& m_sampler;
};

} // namespace engine
