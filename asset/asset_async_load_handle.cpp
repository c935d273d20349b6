// The asynchronous load handle: its completion into the cache and the one give-back of the load's reference.
#include "asset/asset_async_load_handle.h"

#include "asset/asset_container.h"
#include "asset/asset_instance.h"
#include "asset/asset_reference.h"

#include "core/errors.h"

namespace Corvane::Asset {

AssetAsyncLoadHandle::AssetAsyncLoadHandle(AssetContainer& container, engine::CatalogHandle load)
    : m_container(&container), m_handle(std::move(load)), m_debugName(m_handle.DebugName()),
      m_hashCode(m_handle.IdentityHash())
{
}

std::shared_ptr<AssetAsyncLoadHandle> AssetAsyncLoadHandle::Create(AssetContainer& container,
                                                                   engine::CatalogHandle load)
{
    std::shared_ptr<AssetAsyncLoadHandle> handle(new AssetAsyncLoadHandle(container, std::move(load)));
    container.KeepPending(handle);
    std::weak_ptr<AssetAsyncLoadHandle> weak = handle;
    handle->m_completedToken = handle->m_handle.Completed([weak](const engine::CatalogHandle&) {
        if (auto self = weak.lock())
            self->Complete();
    });
    return handle;
}

AssetAsyncLoadHandle::~AssetAsyncLoadHandle()
{
    if (!m_completed && m_completedToken != 0 && m_handle.IsValid())
        m_handle.RemoveCompleted(m_completedToken);
    GiveBackLoadReference();
}

void AssetAsyncLoadHandle::Complete()
{
    // Whoever only started the load may have dropped the handle: it lives until this step has run.
    const std::shared_ptr<AssetAsyncLoadHandle> keepAlive = m_container->TakePending(this);
    m_completed = true;
    m_asset = AssetInstance::FindOrCreate(*m_container, m_handle);
    if (m_cancel) {
        GiveBackLoadReference();
        return;
    }
    OnComplete.Invoke(*this);
}

void AssetAsyncLoadHandle::GiveBackLoadReference()
{
    if (m_gaveBack)
        return;
    m_gaveBack = true;
    if (m_handle.IsValid())
        m_handle.Release();
}

std::shared_ptr<AssetReference> AssetAsyncLoadHandle::Result()
{
    if (!m_completed)
        throw InvalidOperationException("Dont request result before load process is done.");
    // When the sweep has freed the entry since, a fresh one is made while the load's reference still holds it.
    auto reference = AssetReference::Holding(AssetInstance::FindOrCreate(*m_container, m_handle));
    GiveBackLoadReference();
    return reference;
}

float AssetAsyncLoadHandle::Progress() const { return m_completed ? 1.0f : m_handle.PercentComplete(); }

std::string AssetAsyncLoadHandle::ToString() const { return "Load " + m_debugName; }

} // namespace Corvane::Asset
