// Command buffers record; the pool keeps released buffers for reuse.
#include "engine/pipeline/command_buffer.h"

#include <algorithm>

namespace engine {

namespace {

// Records rendering work as data and recycles the buffers that hold it. Each recording method
// appends one command through Add and fills in the fields its kind uses; shared shader state
// changes only when ScriptableRenderContext::ExecuteCommandBuffer walks the list. The pool owns
// the buffers it makes and moves them between a free and a lent list, while callers hold plain
// pointers from Get until Release.
struct Pool {
    std::vector<std::unique_ptr<CommandBuffer>> free;
    std::vector<std::unique_ptr<CommandBuffer>> lent;
};

Pool& GetPool()
{
    static Pool pool;
    return pool;
}

} // namespace

RenderCommand& CommandBuffer::Add(RenderCommandKind kind)
{
    // The reference points into m_commands, so it holds only until the next Add, which may
    // reallocate the vector.
    RenderCommand& command = m_commands.emplace_back();
    command.kind = kind;
    command.buffer = m_name;
    return command;
}

void CommandBuffer::ClearRenderTarget(bool clearDepth, bool clearColor)
{
    RenderCommand& command = Add(RenderCommandKind::ClearRenderTarget);
    command.clearDepth = clearDepth;
    command.clearColor = clearColor;
}

void CommandBuffer::GetTemporaryRT(int propertyId, const RenderTextureDescriptor& descriptor)
{
    RenderCommand& command = Add(RenderCommandKind::GetTemporary);
    command.name = Shader::PropertyName(propertyId);
    // The destination keeps the id, which is the key ExecuteCommandBuffer files the live temporary
    // under.
    command.destination = RenderTargetIdentifier::Temporary(propertyId);
    command.descriptor = descriptor;
}

void CommandBuffer::ReleaseTemporaryRT(int propertyId)
{
    RenderCommand& command = Add(RenderCommandKind::ReleaseTemporary);
    command.name = Shader::PropertyName(propertyId);
    command.destination = RenderTargetIdentifier::Temporary(propertyId);
}

void CommandBuffer::Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& destination)
{
    Blit(source, destination, nullptr, -1);
}

void CommandBuffer::Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& destination,
                         const Material* material, int pass)
{
    RenderCommand& command = Add(RenderCommandKind::Blit);
    command.source = source;
    command.destination = destination;
    if (material)
        command.material = material->Snapshot();
    // A pass number means nothing without a material, so Blit(a, b, nullptr, 2) is recorded with
    // pass -1.
    command.materialPass = material ? pass : -1;
}

void CommandBuffer::SetGlobalTexture(int propertyId, const RenderTargetIdentifier& texture)
{
    RenderCommand& command = Add(RenderCommandKind::SetGlobalTexture);
    command.name = Shader::PropertyName(propertyId);
    command.source = texture;
}

void CommandBuffer::BeginSample(std::string_view name) { Add(RenderCommandKind::BeginSample).name = name; }

void CommandBuffer::EndSample(std::string_view name) { Add(RenderCommandKind::EndSample).name = name; }

CommandBuffer* CommandBufferPool::Get(std::string_view name)
{
    Pool& pool = GetPool();
    std::unique_ptr<CommandBuffer> buffer;
    if (pool.free.empty()) {
        buffer = std::make_unique<CommandBuffer>();
    } else {
        buffer = std::move(pool.free.back());
        pool.free.pop_back();
    }
    // A reused buffer was emptied by Release before it joined the free list, so only its name
    // needs replacing.
    buffer->SetName(std::string(name));
    pool.lent.push_back(std::move(buffer));
    // The pointer survives growth of the lent list, because the vector moves the unique_ptr and
    // not the buffer it owns.
    return pool.lent.back().get();
}

void CommandBufferPool::Release(CommandBuffer* buffer)
{
    Pool& pool = GetPool();
    const auto found = std::find_if(pool.lent.begin(), pool.lent.end(),
                                    [buffer](const std::unique_ptr<CommandBuffer>& lent) { return lent.get() == buffer; });
    // Null, a buffer made elsewhere, or one already given back has no entry in the lent list and
    // is left untouched.
    if (found == pool.lent.end())
        return;
    (*found)->Clear();
    // Ownership must move out before the erase, which would otherwise destroy the buffer.
    pool.free.push_back(std::move(*found));
    pool.lent.erase(found);
}

std::size_t CommandBufferPool::FreeCount() { return GetPool().free.size(); }

std::size_t CommandBufferPool::LentCount() { return GetPool().lent.size(); }

ProfilingScope::ProfilingScope(CommandBuffer* buffer, const ProfilingSampler& sampler)
    : m_buffer(buffer), m_sampler(sampler)
{
    // The sampler is held by reference and its name is read again in the destructor, so it must
    // outlive the scope. With a null buffer the scope records nothing.
    if (m_buffer)
        m_buffer->BeginSample(m_sampler.GetName());
}

ProfilingScope::~ProfilingScope()
{
    if (m_buffer)
        m_buffer->EndSample(m_sampler.GetName());
}

} // namespace engine
