// AssetReference: the counted holder of one cached asset, by a completed load or by GUID; and its deferred
// instantiation context.
#pragma once

#include "core/i_disposable.h"

#include "engine/documents/asset_type.h"
#include "engine/catalog/catalog_guid_reference.h"
#include "engine/catalog/catalog_handle.h"
#include "engine/documents/field_traits.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/transform.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <memory>
#include <string>

namespace engine {
class AnimationClip;
class AudioClip;
class Material;
class Mesh;
class Shader;
class Sprite;
class TextAsset;
class Texture;
class Texture3D;
} // namespace engine

namespace Corvane::Asset {

class AssetAsyncLoadHandle;
class AssetContainer;
class AssetInstance;

// Always held through std::shared_ptr: deferred instantiation and asynchronous loads keep it alive while they run.
// Holds at most one count, given back only by Dispose or by taking another entry: a reference destroyed without
// Dispose (dropped by its owner, collected from Lua) leaves its count in place, so what it held stays cached. Owners
// that are done with a reference Dispose it.
class AssetReference final : public IDisposable, public std::enable_shared_from_this<AssetReference> {
public:
    class InstantiateAsyncContext;

    // Empty: neither GUID nor entry.
    AssetReference();
    // By GUID; nothing is loaded until asked.
    explicit AssetReference(std::string guid);
    // Over a completed load: takes one count on its entry and gives back the load's own catalogue reference.
    AssetReference(const engine::CatalogHandle& completed, AssetContainer& container);
    explicit AssetReference(const engine::CatalogHandle& completed);
    ~AssetReference() override;
    AssetReference(const AssetReference&) = delete;
    AssetReference& operator=(const AssetReference&) = delete;

    // A reference to the same GUID, holding nothing (the copy of a serialised field).
    static std::shared_ptr<AssetReference> CopyOf(const std::shared_ptr<AssetReference>& source);
    // One more holder of the entry.
    static std::shared_ptr<AssetReference> Holding(std::shared_ptr<AssetInstance> entry);

    // An entry is held and is DONE or FAIL.
    bool IsFinished() const;
    // Empty without a GUID reference.
    std::string AssetGUID() const;
    bool GUIDValid() const;

    // The held asset as that type, or null; a GUID reference without an entry loads first (blocking).
    engine::Object* GetObject();
    engine::Shader* GetShader();
    engine::Sprite* GetSprite();
    engine::Texture* GetTexture();
    engine::Texture3D* GetTexture3D();
    engine::TextAsset* GetTextAsset();
    engine::Material* GetMaterial();
    engine::GameObject* GetGameObject();
    engine::AudioClip* GetAudioClip();
    engine::AnimationClip* GetAnimationClip();
    engine::Mesh* GetMesh();
    template <typename T>
    T* GetScriptableObject()
    {
        return dynamic_cast<T*>(GetAsset(engine::AssetType::Of<T>()));
    }

    // An asynchronous load by GUID whose completion makes this reference hold the entry; null when the reference
    // is already finished or has no GUID.
    std::shared_ptr<AssetAsyncLoadHandle> LoadAsync(const engine::AssetType& type);
    template <typename T>
    std::shared_ptr<AssetAsyncLoadHandle> LoadAsync()
    {
        return LoadAsync(engine::AssetType::Of<T>());
    }

    // Blocking instantiation of the object template; null when it is not one or did not load.
    engine::GameObject* Instantiate(engine::Transform* parent, bool stayWorldPosition);
    engine::GameObject* Instantiate(const engine::Vector3& position);
    engine::GameObject* Instantiate(const engine::Vector3& position, const engine::Quaternion& rotation,
                                    engine::Transform* parent);
    // Deferred instantiation through the asset service's queue.
    std::shared_ptr<InstantiateAsyncContext> InstantiateAsync(engine::Transform* parent, bool stayWorldPosition);
    std::shared_ptr<InstantiateAsyncContext> InstantiateAsync(const engine::Vector3& position);
    std::shared_ptr<InstantiateAsyncContext> InstantiateAsync(const engine::Vector3& position,
                                                              const engine::Quaternion& rotation,
                                                              engine::Transform* parent);

    // Forwards to the template entry when one is held and loaded.
    void InitPool(const std::string& name, int prefer, int max);

    // Gives the count back; a GUID reference that loaded through a typed getter also forgets its GUID.
    void Dispose() override;

    // The loaded asset's name, else "Not loaded".
    std::string ToString() const;
    // The same GUID reference object: a reference without one equals only itself.
    bool Equals(const AssetReference* other) const;
    std::size_t GetHashCode() const;

    const std::shared_ptr<AssetInstance>& Asset() const { return m_asset; }
    // The counting setter: the held entry loses a count, the new one gains one.
    void SetAsset(std::shared_ptr<AssetInstance> entry);

private:
    engine::Object* GetAsset(const engine::AssetType& type);

    std::unique_ptr<engine::CatalogGuidReference> m_assetRef;
    std::shared_ptr<AssetInstance> m_asset;
};

// One deferred instantiation, worked off by the asset service within its per-frame budget.
class AssetReference::InstantiateAsyncContext final : public std::enable_shared_from_this<InstantiateAsyncContext> {
public:
    // Both join the asset service's queue. An empty reference fails the context at once (logged): the queue drops
    // it without a callback.
    static std::shared_ptr<InstantiateAsyncContext> Create(std::shared_ptr<AssetReference> ref,
                                                           engine::Transform* parent, bool stayWorldPosition);
    static std::shared_ptr<InstantiateAsyncContext> Create(std::shared_ptr<AssetReference> ref,
                                                           const engine::Vector3& position,
                                                           const engine::Quaternion& rotation,
                                                           engine::Transform* parent);

    const std::shared_ptr<AssetReference>& Ref() const { return m_ref; }
    // The reference's entry is finished.
    bool GetAssetReady() const;
    // Nothing has to wait for it: cancelled, or failed before it could load.
    bool IsDropped() const { return m_cancel || m_failed || m_spent; }
    // Instantiates with the stored form and raises Callback, once: a context instantiated by its caller is not
    // instantiated again by the queue. Nothing when cancelled or the asset is no loaded object template.
    void Instantiate();

    bool Cancel() const { return m_cancel; }
    void SetCancel(bool cancel) { m_cancel = cancel; }
    std::string ToString() const;

    // Receives the new instance; an exception from a handler is logged and goes no further.
    engine::Event<engine::GameObject*> Callback;

private:
    InstantiateAsyncContext() = default;
    void SetRef(std::shared_ptr<AssetReference> ref);
    void Enqueue();

    std::shared_ptr<AssetReference> m_ref;
    engine::Ref<engine::Transform> m_parent;
    bool m_stayWorldPosition = false;
    engine::Vector3 m_position;
    engine::Quaternion m_rotation;
    int m_ctorType = 1;
    bool m_cancel = false;
    bool m_failed = false;
    bool m_spent = false; // instantiated already
};

} // namespace Corvane::Asset

// Documents carry a reference as {"guid": "..."}, a bare GUID string, or null (an empty reference). A clone gets a
// reference to the same GUID holding nothing.
template <>
struct engine::FieldTraits<std::shared_ptr<Corvane::Asset::AssetReference>> {
    static void Read(const nlohmann::json& value, std::shared_ptr<Corvane::Asset::AssetReference>& out,
                     DocumentContext& context);
    static void Copy(const std::shared_ptr<Corvane::Asset::AssetReference>& from,
                     std::shared_ptr<Corvane::Asset::AssetReference>& to)
    {
        to = Corvane::Asset::AssetReference::CopyOf(from);
    }
};
