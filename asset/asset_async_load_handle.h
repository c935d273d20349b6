// AssetAsyncLoadHandle: one asynchronous load, with progress, cancellation, a completion event and a routine wait.
#pragma once

#include "engine/catalog/catalog_handle.h"
#include "engine/event.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Corvane::Asset {

class AssetContainer;
class AssetInstance;
class AssetReference;

// Always held through std::shared_ptr. Its container keeps it alive until its load completes, so a caller may drop
// it.
class AssetAsyncLoadHandle final : public std::enable_shared_from_this<AssetAsyncLoadHandle> {
public:
    // Takes over the load's own catalogue reference.
    static std::shared_ptr<AssetAsyncLoadHandle> Create(AssetContainer& container, engine::CatalogHandle load);
    // Gives the load's own reference back if nobody took the result.
    ~AssetAsyncLoadHandle();
    AssetAsyncLoadHandle(const AssetAsyncLoadHandle&) = delete;
    AssetAsyncLoadHandle& operator=(const AssetAsyncLoadHandle&) = delete;

    // A new reference holding one count; throws InvalidOperationException before the load is done.
    std::shared_ptr<AssetReference> Result();
    // 0..1.
    float Progress() const;
    // Set before completion: the completion raises nothing and takes no count.
    bool Cancel() const { return m_cancel; }
    void SetCancel(bool cancel) { m_cancel = cancel; }
    AssetContainer& Container() const { return *m_container; }
    std::int32_t AssetHashCode() const { return m_hashCode; }
    // "Load " and the operation's debug name.
    std::string ToString() const;

    // The load has completed (also when the sweep has freed its entry since): a routine awaiting it goes on.
    bool IsDone() const { return m_completed; }
    // The cache entry, set at completion.
    const std::shared_ptr<AssetInstance>& Asset() const { return m_asset; }
    // The handle's one give-back of the load's own catalogue reference; later calls do nothing.
    void GiveBackLoadReference();

    engine::Event<AssetAsyncLoadHandle&> OnComplete;

private:
    AssetAsyncLoadHandle(AssetContainer& container, engine::CatalogHandle load);
    void Complete();

    AssetContainer* m_container;
    engine::CatalogHandle m_handle;
    std::string m_debugName;
    std::int32_t m_hashCode = 0;
    std::shared_ptr<AssetInstance> m_asset;
    engine::CallbackToken m_completedToken = 0;
    bool m_cancel = false;
    bool m_completed = false;
    bool m_gaveBack = false;
};

} // namespace Corvane::Asset
