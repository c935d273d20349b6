// AssetPool: the cached instances of one object template, under a pool node below the "Pool" root.
#pragma once

#include "core/i_disposable.h"

#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/transform.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Corvane::Asset {

class TemplateAssetInstance;

class AssetPool final : public IDisposable, public std::enable_shared_from_this<AssetPool> {
public:
    // The pool belongs to its template's entry, which outlives it, so it names the entry weakly.
    AssetPool(std::string name, int prefer, int max, std::weak_ptr<TemplateAssetInstance> assetInstance);
    ~AssetPool() override;

    // Caches the instance under the pool node; a full pool, or one already disposed or without its node, destroys
    // it instead.
    void Cache(engine::GameObject* instance);
    // A cached instance moved to the requested place, else a new one; it carries a PoolCacheGO naming this pool.
    engine::GameObject* Get(engine::Transform* parent, bool stayWorldPosition);
    engine::GameObject* Get(const engine::Vector3& position, const engine::Quaternion& rotation,
                            engine::Transform* parent);
    // Destroys the pool node with every cached instance.
    void Dispose() override;

    int PreferSize() const { return m_preferSize; }
    int MaxSize() const { return m_maxSize; }
    std::size_t CachedCount() const { return m_cached.size(); }
    engine::Transform* PoolNode() const { return m_poolNode.Get(); }

private:
    engine::GameObject* TakeCached();
    engine::GameObject* Mark(engine::GameObject* instance);

    int m_preferSize = 1;
    int m_maxSize = 1;
    std::vector<engine::Ref<engine::GameObject>> m_cached;
    std::weak_ptr<TemplateAssetInstance> m_assetInstance;
    engine::Ref<engine::Transform> m_poolNode;
    bool m_disposed = false;
};

} // namespace Corvane::Asset
