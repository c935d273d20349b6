// AssetInstance: the cache entry of one catalogue load operation, holding one catalogue reference on it.
#pragma once

#include "asset/asset_ref_object.h"

#include "engine/catalog/catalog_handle.h"
#include "engine/object.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Corvane::Asset {

class AssetContainer;

class AssetInstance : public AssetRefObject, public std::enable_shared_from_this<AssetInstance> {
public:
    // The entry of the container for this operation, or a new one put into it: a TemplateAssetInstance when the
    // operation produced an object template.
    static std::shared_ptr<AssetInstance> FindOrCreate(AssetContainer& container, const engine::CatalogHandle& handle);

    ~AssetInstance() override;

    // The loaded asset; null until the load completes and after Destroy.
    engine::Object* EngineObject() const { return m_engineObject.Get(); }
    const engine::CatalogHandle& Handle() const { return m_handle; }
    // The key under which the container finds the entry: the identity of the operation, never reused.
    std::uint64_t OperationKey() const { return m_operationKey; }

    // Frees the asset: status DESTROYED and the catalogue reference given back. A second call does nothing.
    void Destroy() override;
    std::string ToString() const override { return "Corvane.Asset.AssetInstance"; }

protected:
    explicit AssetInstance(engine::CatalogHandle handle);

    // DONE for a live asset, else FAIL.
    virtual void SetAsset(engine::Object* asset);

private:
    template <typename T>
    static std::shared_ptr<AssetInstance> Create(AssetContainer& container, const engine::CatalogHandle& handle);
    void Attach(AssetContainer& container);

    engine::CatalogHandle m_handle;
    std::uint64_t m_operationKey = 0;
    engine::Ref<engine::Object> m_engineObject;
    engine::CallbackToken m_completedToken = 0;
    bool m_holdsReference = false;
};

} // namespace Corvane::Asset
