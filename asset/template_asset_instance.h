// TemplateAssetInstance: the cache entry of an object template, which makes, pools and counts its instances.
#pragma once

#include "asset/asset_instance.h"

#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/transform.h"

#include <memory>
#include <string>

namespace Corvane::Asset {

class AssetPool;

class TemplateAssetInstance final : public AssetInstance {
public:
    ~TemplateAssetInstance() override;

    // A new instance, from the pool when the template asks for one; each live instance holds one count. Null when
    // the template is not loaded.
    engine::GameObject* Instantiate(engine::Transform* parent, bool stayWorldPosition);
    engine::GameObject* Instantiate(const engine::Vector3& position, const engine::Quaternion& rotation,
                                    engine::Transform* parent);

    // Always throws: "Pool is created!" when the template has its pool, else that it needs the pool marker.
    void InitPool(const std::string& name, int prefer, int max);

    engine::GameObject* Template() const;
    const std::shared_ptr<AssetPool>& Pool() const { return m_pool; }

    void Destroy() override;
    std::string ToString() const override { return "Corvane.Asset.TemplateAssetInstance"; }

protected:
    void SetAsset(engine::Object* asset) override;

private:
    friend class AssetInstance;

    explicit TemplateAssetInstance(engine::CatalogHandle handle);

    template <typename MakeFresh, typename TakeFromPool>
    engine::GameObject* HandOut(MakeFresh makeFresh, TakeFromPool takeFromPool);

    std::shared_ptr<AssetPool> m_pool;
    bool m_autoRecycleTemplate = false;
};

} // namespace Corvane::Asset
