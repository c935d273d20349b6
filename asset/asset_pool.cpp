// Caching and handing out pooled instances.
#include "asset/asset_pool.h"

#include "asset/asset_service.h"
#include "asset/asset_service_managed_go.h"
#include "asset/asset_stats.h"
#include "asset/template_asset_instance.h"

#include "core/engine_extensions.h"

#include "engine/documents/instantiate.h"
#include "engine/scene.h"

namespace Corvane::Asset {

using StatName = Common::StatService::StatName;

namespace {

// A cached instance lives under the pool root in the scene that survives loads; handed out without a parent it
// joins the active scene, as a fresh instance does.
void LeavePool(engine::GameObject& instance, engine::Transform* parent, bool stayWorldPosition)
{
    instance.GetTransform()->SetParent(parent, stayWorldPosition);
    if (parent == nullptr)
        engine::SceneManager::MoveGameObjectToScene(instance, engine::SceneManager::GetActiveScene());
}

} // namespace

// Creates only the node, no instances; the preferred size is just stored for PreferSize.
AssetPool::AssetPool(std::string name, int prefer, int max, std::weak_ptr<TemplateAssetInstance> assetInstance)
    : m_preferSize(prefer), m_maxSize(max), m_assetInstance(std::move(assetInstance))
{
    auto* node = engine::GameObject::Create(std::move(name));
    AssetService* service = AssetService::Get();
    if (engine::Transform* root = service ? service->PoolRootNode() : nullptr) {
        node->GetTransform()->SetParent(root, false);
    } else {
        // No service to hold the root: the node keeps its instances out of play by itself.
        engine::Object::DontDestroyOnLoad(node);
        node->SetActive(false);
    }
    m_poolNode = node->GetTransform();
}

// Leaves the node and its cached instances in the scene: removing them is the work of Dispose,
// which the owner has to call.
AssetPool::~AssetPool() = default;

void AssetPool::Cache(engine::GameObject* instance)
{
    if (instance == nullptr || instance->IsDestroyed())
        return;
    engine::Transform* node = m_poolNode.Get();
    // With a maximum of 2 and two instances cached, a third is destroyed; a maximum of 0 or less
    // caches nothing.
    if (m_disposed || node == nullptr || static_cast<int>(m_cached.size()) >= m_maxSize) {
        engine::Object::Destroy(instance);
        return;
    }
    instance->GetTransform()->SetParent(node, false);
    Detail::AddStat(StatName::IN_POOL_GO, 1);
    m_cached.emplace_back(instance);
}

// Takes the front slot, which swap-removal refills with the last one: from A, B, C it hands out A,
// then C, then B. An instance destroyed while cached gives null, and its slot and its statistic
// still go, so Get falls through to a new instance.
engine::GameObject* AssetPool::TakeCached()
{
    if (m_cached.empty())
        return nullptr;
    engine::GameObject* instance = m_cached.front().Get();
    Common::EngineExtensions::RemoveSwapAt(m_cached, 0);
    Detail::AddStat(StatName::IN_POOL_GO, -1);
    return instance;
}

// Runs at each hand-out, for cached and new instances alike, so the marker names this pool and its
// current entry. The pool must be owned by a shared_ptr, or the marker would get an empty pool.
engine::GameObject* AssetPool::Mark(engine::GameObject* instance)
{
    if (instance == nullptr)
        return nullptr;
    auto* marker = instance->GetOrAddComponent<PoolCacheGO>();
    if (marker == nullptr)
        return nullptr;
    marker->SetSharedPool(weak_from_this());
    marker->SetTemplateAsset(m_assetInstance.lock());
    return instance;
}

// Prefers a cached instance; without one it copies the entry's template, and gives null when the
// entry or its template is gone.
engine::GameObject* AssetPool::Get(engine::Transform* parent, bool stayWorldPosition)
{
    if (engine::GameObject* cached = TakeCached()) {
        LeavePool(*cached, parent, stayWorldPosition);
        return Mark(cached);
    }
    const auto entry = m_assetInstance.lock();
    engine::GameObject* original = entry ? entry->Template() : nullptr;
    return Mark(original ? engine::Instantiate(*original, parent, stayWorldPosition) : nullptr);
}

engine::GameObject* AssetPool::Get(const engine::Vector3& position, const engine::Quaternion& rotation,
                                   engine::Transform* parent)
{
    if (engine::GameObject* cached = TakeCached()) {
        LeavePool(*cached, parent, true);
        engine::Transform* transform = cached->GetTransform();
        // Set after the parent, so that the requested place is the final one whatever the parent's
        // own transform is.
        transform->SetPosition(position);
        transform->SetRotation(rotation);
        return Mark(cached);
    }
    const auto entry = m_assetInstance.lock();
    engine::GameObject* original = entry ? entry->Template() : nullptr;
    return Mark(original ? engine::Instantiate(*original, position, rotation, parent) : nullptr);
}

void AssetPool::Dispose()
{
    if (m_disposed)
        return;
    // Set before anything is torn down: an instance returned to Cache from now on is destroyed
    // instead of being put under a dying node.
    m_disposed = true;
    // Converted to a signed type before the minus, as negating the unsigned size would wrap; 3
    // cached instances must add -3. It has to precede the clear, which sets the size to 0.
    Detail::AddStat(StatName::IN_POOL_GO, -static_cast<std::int64_t>(m_cached.size()));
    m_cached.clear();
    // The cached instances are children of the node and go with it.
    if (engine::Transform* node = m_poolNode.Get())
        engine::Object::Destroy(node->GetGameObject());
}

} // namespace Corvane::Asset
