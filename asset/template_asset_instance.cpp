// The template entry: its pool, and the hand-out of instances with their counts.
#include "asset/template_asset_instance.h"

#include "asset/asset_pool.h"
#include "asset/asset_service.h"
#include "asset/asset_service_managed_go.h"
#include "asset/asset_stats.h"
#include "asset/auto_recycle.h"

#include "core/errors.h"

#include "engine/documents/instantiate.h"
#include "engine/log.h"

namespace Corvane::Asset {

using StatName = Common::StatService::StatName;

// Turns a loaded object template into live instances. SetAsset inspects the template once: a
// PoolCacheGO component gives the entry a pool, and the presence of AutoRecycle is remembered.
// Both Instantiate overloads then pass through HandOut, which takes from the pool or makes a fresh
// copy, claims the instance's count and updates the statistics. Destroy ends the pool along with
// the entry.
TemplateAssetInstance::TemplateAssetInstance(engine::CatalogHandle handle) : AssetInstance(std::move(handle)) {}

TemplateAssetInstance::~TemplateAssetInstance() = default;

engine::GameObject* TemplateAssetInstance::Template() const
{
    return dynamic_cast<engine::GameObject*>(EngineObject());
}

void TemplateAssetInstance::SetAsset(engine::Object* asset)
{
    auto* templateObject = dynamic_cast<engine::GameObject*>(asset);
    // A null, destroyed or non-template object gets no pool, yet is still passed to the base class
    // below.
    if (templateObject != nullptr && !templateObject->IsDestroyed()) {
        if (auto* marker = templateObject->GetComponent<PoolCacheGO>()) {
            // Thrown before the base class sees the new asset, so an entry that already has its
            // pool keeps its present one.
            if (m_pool)
                throw InvalidOperationException("Pool is created!");
            // shared_from_this needs an entry already owned by a shared pointer, so this cannot be
            // called from the constructor.
            m_pool = std::make_shared<AssetPool>(templateObject->GetName(), marker->PreferCount(), marker->MaxCount(),
                                                 std::static_pointer_cast<TemplateAssetInstance>(shared_from_this()));
        }
        // Remembered here so that HandOut can skip the component lookup for templates without
        // AutoRecycle.
        m_autoRecycleTemplate = templateObject->GetComponent<AutoRecycle>() != nullptr;
    }
    AssetInstance::SetAsset(asset);
}

void TemplateAssetInstance::Destroy()
{
    AssetInstance::Destroy();
    // Once the pool is reset, a repeated call has nothing left to dispose here.
    if (m_pool) {
        m_pool->Dispose();
        m_pool.reset();
    }
}

void TemplateAssetInstance::InitPool(const std::string& name, int prefer, int max)
{
    if (m_pool)
        throw InvalidOperationException("Pool is created!");
    const engine::GameObject* templateObject = Template();
    // The loaded template's own name goes into the message; the name passed in serves only when no
    // template is loaded.
    throw InvalidOperationException((templateObject ? templateObject->GetName() : name) +
                                    " need add PoolCacheGO component.");
}

// The callers supply the two ways of getting an instance, so the checks, claim and counting exist
// once for both placements. At most one of the two callables runs, and it runs before this
// returns, which is why they may capture by reference.
template <typename MakeFresh, typename TakeFromPool>
engine::GameObject* TemplateAssetInstance::HandOut(MakeFresh makeFresh, TakeFromPool takeFromPool)
{
    engine::GameObject* templateObject = Template();
    if (templateObject == nullptr) {
        engine::Log::Error("The object template of this entry is not loaded: nothing to instantiate.");
        return nullptr;
    }
    engine::GameObject* instance = nullptr;
    if (m_pool) {
        instance = takeFromPool(*m_pool);
    } else {
        instance = makeFresh(*templateObject);
        if (instance != nullptr) {
            // A fresh copy has no pool to return to, so it gets a marker that ties it to this
            // entry.
            if (auto* marker = instance->AddComponent<DirectDestroyGO>())
                marker->SetTemplateAsset(std::static_pointer_cast<TemplateAssetInstance>(shared_from_this()));
        }
    }
    // Leaving here keeps a failed hand-out from being claimed or counted.
    if (instance == nullptr)
        return nullptr;
    if (auto* marker = instance->GetComponent<AssetServiceManagedGO>())
        marker->Claim();
    if (m_autoRecycleTemplate) {
        // Done on each hand-out, since an instance from the pool may have been used before.
        if (auto* autoRecycle = instance->GetComponent<AutoRecycle>())
            autoRecycle->ResetAll();
    }
    Detail::AddStat(StatName::IN_USE_GO, 1);
    return instance;
}

engine::GameObject* TemplateAssetInstance::Instantiate(engine::Transform* parent, bool stayWorldPosition)
{
    return HandOut([&](const engine::GameObject& original) { return engine::Instantiate(original, parent, stayWorldPosition); },
                   [&](AssetPool& pool) { return pool.Get(parent, stayWorldPosition); });
}

engine::GameObject* TemplateAssetInstance::Instantiate(const engine::Vector3& position,
                                                       const engine::Quaternion& rotation, engine::Transform* parent)
{
    return HandOut([&](const engine::GameObject& original) { return engine::Instantiate(original, position, rotation, parent); },
                   [&](AssetPool& pool) { return pool.Get(position, rotation, parent); });
}

} // namespace Corvane::Asset
