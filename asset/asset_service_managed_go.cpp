// Giving instances back: the count on the template's entry, destruction or caching.
#include "asset/asset_service_managed_go.h"

#include "asset/asset_pool.h"
#include "asset/asset_stats.h"
#include "asset/template_asset_instance.h"

#include "engine/game_object.h"
#include "engine/transform.h"

namespace Corvane::Asset {

using StatName = Common::StatService::StatName;

// Keeps a template's entry counted for as long as an instance made from it is in use. Claim takes
// the count at hand-out, and either Recycle or the destructor returns it, whichever comes first;
// m_holdsCount makes sure that happens once. The derived markers first destroy or cache the
// instance, then call the base to drop the count.
AssetServiceManagedGO::AssetServiceManagedGO() = default;

AssetServiceManagedGO::~AssetServiceManagedGO()
{
    // An instance destroyed without being given back (a scene unload, a plain destroy) must not keep its template
    // cached for ever.
    if (m_holdsCount) {
        m_holdsCount = false;
        m_templateAsset->Release();
        Detail::AddStat(StatName::IN_USE_GO, -1);
    }
}

void AssetServiceManagedGO::Claim()
{
    // One instance holds at most one count: a second Claim, or one without an entry, changes
    // nothing.
    if (!m_templateAsset || m_holdsCount)
        return;
    m_templateAsset->IncRef();
    m_holdsCount = true;
}

void AssetServiceManagedGO::Recycle()
{
    if (m_holdsCount) {
        // Cleared so that the destructor, which runs later, does not release the same count again.
        m_holdsCount = false;
        m_templateAsset->Release();
    }
}

DirectDestroyGO::DirectDestroyGO() = default;
DirectDestroyGO::~DirectDestroyGO() = default;

void DirectDestroyGO::Recycle()
{
    engine::GameObject* instance = GetGameObject();
    if (!instance->IsDestroyed()) {
        // Detached first, so the old parent no longer has the instance as a child while it is
        // being destroyed.
        instance->GetTransform()->SetParent(nullptr, true);
        engine::Object::Destroy(instance);
    }
    AssetServiceManagedGO::Recycle();
}

PoolCacheGO::PoolCacheGO() = default;
PoolCacheGO::~PoolCacheGO() = default;

void PoolCacheGO::Recycle()
{
    engine::GameObject* instance = GetGameObject();
    if (!instance->IsDestroyed()) {
        // Locking the weak pointer keeps the pool alive until Cache returns.
        if (const std::shared_ptr<AssetPool> pool = SharedPool())
            pool->Cache(instance);
        else
            engine::Object::Destroy(instance);
    }
    // The count goes last, so the template's entry is still held while the pool takes the
    // instance.
    AssetServiceManagedGO::Recycle();
    if (!IsDestroyed())
        engine::Object::Destroy(this);
}

void PoolCacheGO::Reflect(engine::FieldList<PoolCacheGO>& fields)
{
    // Only the two limits come from documents; the pool link is set at run time.
    fields.Add("preferCount", &PoolCacheGO::m_preferCount).Add("maxCount", &PoolCacheGO::m_maxCount);
}

} // namespace Corvane::Asset
