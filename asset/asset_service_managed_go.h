// The markers of instances made through the asset layer: each names its template's entry and knows how to give the
// instance back (destroyed, or cached in its pool).
#pragma once

#include "engine/documents/field_list.h"
#include "engine/component.h"

#include <memory>

namespace Corvane::Asset {

class AssetPool;
class TemplateAssetInstance;

class AssetServiceManagedGO : public engine::Component {
public:
    ~AssetServiceManagedGO() override;

    const std::shared_ptr<TemplateAssetInstance>& TemplateAsset() const { return m_templateAsset; }
    void SetTemplateAsset(std::shared_ptr<TemplateAssetInstance> entry) { m_templateAsset = std::move(entry); }

    // The instance is handed out: it holds one count on its template's entry until it is given back.
    void Claim();
    // Gives the instance back. Called by AssetService::Recycle only, which makes sure it happens once.
    virtual void Recycle();

    // Set by AssetService::Recycle before it tells the instance, so a recycle from inside that call does nothing.
    bool IsRecycling() const { return m_recycling; }
    void BeginRecycle() { m_recycling = true; }

protected:
    AssetServiceManagedGO();

private:
    std::shared_ptr<TemplateAssetInstance> m_templateAsset;
    bool m_holdsCount = false;
    bool m_recycling = false;
};

// On instances of templates without a pool: giving back destroys the instance.
class DirectDestroyGO final : public AssetServiceManagedGO {
public:
    DirectDestroyGO();
    ~DirectDestroyGO() override;
    void Recycle() override;
};

// On a template, asks for a pool of its instances; on an instance handed out by that pool, names the pool.
class PoolCacheGO final : public AssetServiceManagedGO {
public:
    PoolCacheGO();
    ~PoolCacheGO() override;

    int PreferCount() const { return m_preferCount; }
    int MaxCount() const { return m_maxCount; }
    std::shared_ptr<AssetPool> SharedPool() const { return m_sharedPool.lock(); }
    void SetSharedPool(std::weak_ptr<AssetPool> pool) { m_sharedPool = std::move(pool); }

    // Caches the instance (a pool that is gone destroys it), then removes this marker: a cached instance carries
    // none, so a second Recycle of it does nothing.
    void Recycle() override;

    // "preferCount", "maxCount". Registered as "PoolCacheGO".
    static void Reflect(engine::FieldList<PoolCacheGO>& fields);

private:
    int m_preferCount = 1;
    int m_maxCount = 1;
    std::weak_ptr<AssetPool> m_sharedPool;
};

} // namespace Corvane::Asset
