// AssetService: the host service that loads engine assets by key into the counted cache, works off the deferred
// instantiation queue and gives instances back.
#pragma once

#include "asset/asset_async_load_handle.h"
#include "asset/asset_container.h"
#include "asset/asset_reference.h"
#include "asset/scene_instance.h"

#include "core/host_service_manager.h"
#include "core/i_disposable.h"
#include "core/i_service.h"

#include "engine/assets/animation_assets.h"
#include "engine/documents/asset_type.h"
#include "engine/assets/audio_clip.h"
#include "engine/assets/material.h"
#include "engine/assets/mesh.h"
#include "engine/documents/scriptable_object.h"
#include "engine/assets/sprite.h"
#include "engine/assets/text_asset.h"
#include "engine/assets/texture.h"
#include "engine/async_operation.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/time.h"
#include "engine/transform.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Corvane::Asset {

class AssetService final : public Common::IService, public Common::IServiceUpdate {
public:
    using InstantiateAsyncContext = AssetReference::InstantiateAsyncContext;

    // The service in slot ASSET_SERVICE, or null (logged by the registry).
    static AssetService* Get();
    // The same, throwing InvalidOperationException when it is not registered.
    static AssetService& Require();

    // Registers the asset layer's component and data-asset types with the engine.
    AssetService();
    ~AssetService() override;

    int ServiceType() const override
    {
        return static_cast<int>(Common::HostServiceManager::ServiceType::ASSET_SERVICE);
    }
    void Initialize() override {}
    // Stores the per-frame instantiation budget (seconds) and makes sure the "Pool" root exists.
    void AfterSceneLoaded(float maxInstantiateDuration);
    // One sweep step, then the deferred instantiation queue.
    void Update() override;
    // Disposed, in registration order, when the service is destroyed.
    void AddAfterDestroy(std::shared_ptr<IDisposable> disposable);
    void Destroy() override;

    // "Assets/Res/" before a key that does not begin with "Assets".
    static std::string ApplyKeyRule(std::string_view path);
    // Whether a locator of the catalogue finds the key.
    bool Exist(const std::string& path) const;

    // Blocking: the reference over the completed load (FAIL entry when it did not load).
    std::shared_ptr<AssetReference> Load(const std::string& path, const engine::AssetType& type);
    std::shared_ptr<AssetAsyncLoadHandle> LoadAsync(const std::string& path, const engine::AssetType& type);
    template <typename T>
    std::shared_ptr<AssetReference> Load(const std::string& path)
    {
        return Load(path, engine::AssetType::Of<T>());
    }
    template <typename T>
    std::shared_ptr<AssetAsyncLoadHandle> LoadAsync(const std::string& path)
    {
        return LoadAsync(path, engine::AssetType::Of<T>());
    }

    std::shared_ptr<AssetReference> LoadGameObject(const std::string& path) { return Load<engine::GameObject>(path); }
    std::shared_ptr<AssetReference> LoadSprite(const std::string& path) { return Load<engine::Sprite>(path); }
    std::shared_ptr<AssetReference> LoadMaterial(const std::string& path) { return Load<engine::Material>(path); }
    std::shared_ptr<AssetReference> LoadMesh(const std::string& path) { return Load<engine::Mesh>(path); }
    std::shared_ptr<AssetReference> LoadTexture(const std::string& path) { return Load<engine::Texture>(path); }
    std::shared_ptr<AssetReference> LoadTextAsset(const std::string& path) { return Load<engine::TextAsset>(path); }
    std::shared_ptr<AssetReference> LoadUnknownAsset(const std::string& path) { return Load<engine::Object>(path); }
    std::shared_ptr<AssetAsyncLoadHandle> LoadGameObjectAsync(const std::string& path)
    {
        return LoadAsync<engine::GameObject>(path);
    }
    std::shared_ptr<AssetAsyncLoadHandle> LoadSpriteAsync(const std::string& path) { return LoadAsync<engine::Sprite>(path); }
    std::shared_ptr<AssetAsyncLoadHandle> LoadMaterialAsync(const std::string& path)
    {
        return LoadAsync<engine::Material>(path);
    }
    std::shared_ptr<AssetAsyncLoadHandle> LoadMeshAsync(const std::string& path) { return LoadAsync<engine::Mesh>(path); }
    std::shared_ptr<AssetAsyncLoadHandle> LoadTextureAsync(const std::string& path)
    {
        return LoadAsync<engine::Texture>(path);
    }
    std::shared_ptr<AssetAsyncLoadHandle> LoadTextAsync(const std::string& path) { return LoadAsync<engine::TextAsset>(path); }
    std::shared_ptr<AssetAsyncLoadHandle> LoadShaderAsync(const std::string& path) { return LoadAsync<engine::Shader>(path); }
    std::shared_ptr<AssetAsyncLoadHandle> LoadSpriteAtlasAsync(const std::string& path)
    {
        return LoadAsync<engine::SpriteAtlas>(path);
    }
    std::shared_ptr<AssetAsyncLoadHandle> LoadAnimationClipAsync(const std::string& path)
    {
        return LoadAsync<engine::AnimationClip>(path);
    }
    std::shared_ptr<AssetAsyncLoadHandle> LoadAnimatorControllerAsync(const std::string& path)
    {
        return LoadAsync<engine::AnimatorController>(path);
    }
    std::shared_ptr<AssetAsyncLoadHandle> LoadScriptableObjectAsync(const std::string& path)
    {
        return LoadAsync<engine::ScriptableObject>(path);
    }
    std::shared_ptr<AssetAsyncLoadHandle> LoadAudioClipAsync(const std::string& path)
    {
        return LoadAsync<engine::AudioClip>(path);
    }

    // Scene keys are used as given. Blocking: the scene is there on return.
    std::shared_ptr<SceneInstance> LoadScene(const std::string& path, bool additive);
    // The callback runs after the scene result has been stored.
    void LoadSceneAsync(const std::string& path, bool additive,
                        std::function<void(const std::shared_ptr<SceneInstance>&)> callback);

    // The one way to give back an instance made through the asset layer: its IRecyclable is told first, then it is
    // cached in its pool or destroyed. Anything else, and a second give-back, is ignored.
    static void Recycle(engine::GameObject* instance);
    static void Recycle(engine::Component* component);

    void FullCollect() { m_container.FullCollect(); }
    void Dump() const { m_container.Dump(); }
    // Initialises the catalogue; fails with the catalogue's failure.
    std::shared_ptr<engine::AsyncOperation> InitAssetCatalog();

    AssetContainer& Container() { return m_container; }
    // The inactive root "Pool" that survives scene loads, created on first need.
    engine::Transform* PoolRootNode();
    float SingleFrameMaxInstantiateDuration() const { return m_singleFrameMaxInstantiateDuration; }
    void EnqueueInstantiate(std::shared_ptr<InstantiateAsyncContext> context);
    std::size_t PendingInstantiateCount() const { return m_deferInstantiates.size(); }

private:
    void WorkOffDeferredQueue();

    AssetContainer m_container;
    engine::Ref<engine::GameObject> m_poolGO;
    std::deque<std::shared_ptr<InstantiateAsyncContext>> m_deferInstantiates;
    float m_singleFrameMaxInstantiateDuration = 0.0f;
    engine::Stopwatch m_instantiateStopwatch;
    std::vector<std::shared_ptr<IDisposable>> m_disposables;
};

} // namespace Corvane::Asset
