// Lua registration of the asset service.
#include "asset/asset_async_load_handle.h"
#include "asset/asset_reference.h"
#include "asset/asset_service.h"
#include "asset/scene_instance.h"

#include "engine_lua/engine_lifetime.h"

#include "engine/async_operation.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/transform.h"

namespace Corvane {

void RegisterAssetService(interop::State& lua)
{
    using Asset::AssetService;

    interop::Class<AssetService>(lua, "Corvane.Asset.AssetService", "loads engine assets into a counted cache")
        .Static("Get", &AssetService::Get, "Corvane.Asset.AssetService.Get(): the registered service")
        .Static("Recycle", [](engine::Ref<engine::GameObject> instance) { AssetService::Recycle(instance.Get()); },
                "Corvane.Asset.AssetService.Recycle(instance): back into its pool, or destroyed; nil, a destroyed "
                "object or one the asset layer did not make is left alone")
        .Static("Recycle", [](engine::Ref<engine::Component> component) { AssetService::Recycle(component.Get()); },
                "Corvane.Asset.AssetService.Recycle(component): the component's object; nothing for a destroyed one")
        .Property("PoolRootNode", &AssetService::PoolRootNode, "assets.PoolRootNode: the pools' root (read-only)")
        .Method("Exist", &AssetService::Exist, "assets:Exist(key)")
        .Method("FullCollect", &AssetService::FullCollect, "assets:FullCollect(): frees every uncounted asset")
        .Method("Dump", &AssetService::Dump, "assets:Dump(): one statistics line per cached asset")
        .Method("InitAssetCatalog", &AssetService::InitAssetCatalog,
                "op = assets:InitAssetCatalog(): the catalogue's initialisation, done when op.isDone")
        .Method("LoadGameObject", &AssetService::LoadGameObject, "ref = assets:LoadGameObject(key)")
        .Method("LoadSprite", &AssetService::LoadSprite, "ref = assets:LoadSprite(key)")
        .Method("LoadMaterial", &AssetService::LoadMaterial, "ref = assets:LoadMaterial(key)")
        .Method("LoadMesh", &AssetService::LoadMesh, "ref = assets:LoadMesh(key)")
        .Method("LoadTexture", &AssetService::LoadTexture, "ref = assets:LoadTexture(key)")
        .Method("LoadTextAsset", &AssetService::LoadTextAsset, "ref = assets:LoadTextAsset(key)")
        .Method("LoadUnknownAsset", &AssetService::LoadUnknownAsset, "ref = assets:LoadUnknownAsset(key)")
        .Method("LoadGameObjectAsync", &AssetService::LoadGameObjectAsync, "handle = assets:LoadGameObjectAsync(key)")
        .Method("LoadSpriteAsync", &AssetService::LoadSpriteAsync, "handle = assets:LoadSpriteAsync(key)")
        .Method("LoadMaterialAsync", &AssetService::LoadMaterialAsync, "handle = assets:LoadMaterialAsync(key)")
        .Method("LoadMeshAsync", &AssetService::LoadMeshAsync, "handle = assets:LoadMeshAsync(key)")
        .Method("LoadTextureAsync", &AssetService::LoadTextureAsync, "handle = assets:LoadTextureAsync(key)")
        .Method("LoadTextAsync", &AssetService::LoadTextAsync, "handle = assets:LoadTextAsync(key)")
        .Method("LoadShaderAsync", &AssetService::LoadShaderAsync, "handle = assets:LoadShaderAsync(key)")
        .Method("LoadSpriteAtlasAsync", &AssetService::LoadSpriteAtlasAsync, "handle = assets:LoadSpriteAtlasAsync(key)")
        .Method("LoadAnimationClipAsync", &AssetService::LoadAnimationClipAsync,
                "handle = assets:LoadAnimationClipAsync(key)")
        .Method("LoadAnimatorControllerAsync", &AssetService::LoadAnimatorControllerAsync,
                "handle = assets:LoadAnimatorControllerAsync(key)")
        .Method("LoadScriptableObjectAsync", &AssetService::LoadScriptableObjectAsync,
                "handle = assets:LoadScriptableObjectAsync(key)")
        .Method("LoadAudioClipAsync", &AssetService::LoadAudioClipAsync, "handle = assets:LoadAudioClipAsync(key)")
        .Method("LoadScene", &AssetService::LoadScene, "scene = assets:LoadScene(key, additive): blocking")
        .Method("LoadSceneAsync", &AssetService::LoadSceneAsync,
                "assets:LoadSceneAsync(key, additive, fn): fn(scene) once the scene is there");
}

} // namespace Corvane
