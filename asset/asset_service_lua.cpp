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

// Makes the asset service usable from scripts by binding one Lua class to the C++ methods. A
// script fetches the service with the static Get, loads through a method that names the asset
// type, and hands instances back through the static Recycle, which needs no service object. Lua
// cannot pass a template argument, so the named wrappers are bound instead of the overloaded Load
// and LoadAsync; a new asset type needs its own wrapper in the class and its own entry here. The
// per-frame update, the instantiation queue and the teardown stay unbound, leaving them to the
// host.
void RegisterAssetService(interop::State& lua)
{
    using Asset::AssetService;

    // Each entry ends with its help text, which has to change together with the method it
    // describes. By the key rule, LoadSprite("UI/a.png") looks up "Assets/Res/UI/a.png", while
    // "Assets/UI/a.png" stays as it is; scene keys skip the rule. Recycle is registered twice
    // under one name, once for a game object and once for a component: the lambda's parameter type
    // picks the C++ overload, and Ref is unwrapped to a raw pointer only at the call. PoolRootNode
    // has a getter and no setter, yet reading it may create the root object.
    interop::Class<AssetService>(lua, "Corvane.Asset.AssetService",
                                 "loads engine assets into a counted cache and gives instances back: a load gives a "
                                 "Corvane.Asset.AssetReference (Dispose it) or a Corvane.Asset.AssetAsyncLoadHandle; "
                                 "a key not beginning with \"Assets\" gets \"Assets/Res/\" before it; a failed load "
                                 "logs an error")
        .Static("Get", &AssetService::Get,
                "assets = Corvane.Asset.AssetService.Get(): the registered service; nil (error logged) when there is "
                "none")
        .Static("Recycle", [](engine::Ref<engine::GameObject> instance) { AssetService::Recycle(instance.Get()); },
                "Corvane.Asset.AssetService.Recycle(instance): gives back an instance made through an asset reference: "
                "its IRecyclable component is told, then it goes back into its pool or is destroyed; nil, a destroyed "
                "object, objects not made that way and a second give-back are ignored")
        .Static("Recycle", [](engine::Ref<engine::Component> component) { AssetService::Recycle(component.Get()); },
                "Corvane.Asset.AssetService.Recycle(component): the same for the component's game object; nothing for "
                "a destroyed component")
        .Property("PoolRootNode", &AssetService::PoolRootNode,
                  "assets.PoolRootNode: the transform of the inactive \"Pool\" root that keeps pooled instances across "
                  "scene loads; made on first use")
        .Method("Exist", &AssetService::Exist,
                "ok = assets:Exist(key): whether the catalogue has an asset at key")
        .Method("FullCollect", &AssetService::FullCollect,
                "assets:FullCollect(): frees every cached asset that no reference or instance counts")
        .Method("Dump", &AssetService::Dump,
                "assets:Dump(): writes one line per cached asset to the stat log (nothing without the stat service)")
        .Method("InitAssetCatalog", &AssetService::InitAssetCatalog,
                "op = assets:InitAssetCatalog(): starts reading the catalogue; op.isDone in a later frame, "
                "op.isFailed (error logged) when its folder is missing or its manifest is malformed")
        .Method("LoadGameObject", &AssetService::LoadGameObject,
                "template = assets:LoadGameObject(key): the reference to the object template at key, loaded now; its "
                "getters give nil when the load failed")
        .Method("LoadSprite", &AssetService::LoadSprite,
                "ref = assets:LoadSprite(key): the reference to the sprite at key, loaded now; its getters give nil "
                "when the load failed")
        .Method("LoadMaterial", &AssetService::LoadMaterial,
                "ref = assets:LoadMaterial(key): the reference to the material at key, loaded now; its getters give "
                "nil when the load failed")
        .Method("LoadMesh", &AssetService::LoadMesh,
                "ref = assets:LoadMesh(key): the reference to the mesh at key, loaded now; its getters give nil when "
                "the load failed")
        .Method("LoadTexture", &AssetService::LoadTexture,
                "ref = assets:LoadTexture(key): the reference to the texture at key, loaded now; its getters give "
                "nil when the load failed")
        .Method("LoadTextAsset", &AssetService::LoadTextAsset,
                "ref = assets:LoadTextAsset(key): the reference to the text asset at key, loaded now; its getters "
                "give nil when the load failed")
        .Method("LoadUnknownAsset", &AssetService::LoadUnknownAsset,
                "ref = assets:LoadUnknownAsset(key): the reference to the asset of any type at key, loaded now; its "
                "getters give nil when the load failed")
        .Method("LoadGameObjectAsync", &AssetService::LoadGameObjectAsync,
                "handle = assets:LoadGameObjectAsync(key): starts loading the object template at key; the handle "
                "completes in a later frame, also when the load fails")
        .Method("LoadSpriteAsync", &AssetService::LoadSpriteAsync,
                "handle = assets:LoadSpriteAsync(key): starts loading the sprite at key; the handle completes in a "
                "later frame, also when the load fails")
        .Method("LoadMaterialAsync", &AssetService::LoadMaterialAsync,
                "handle = assets:LoadMaterialAsync(key): starts loading the material at key; the handle completes in "
                "a later frame, also when the load fails")
        .Method("LoadMeshAsync", &AssetService::LoadMeshAsync,
                "handle = assets:LoadMeshAsync(key): starts loading the mesh at key; the handle completes in a later "
                "frame, also when the load fails")
        .Method("LoadTextureAsync", &AssetService::LoadTextureAsync,
                "handle = assets:LoadTextureAsync(key): starts loading the texture at key; the handle completes in a "
                "later frame, also when the load fails")
        .Method("LoadTextAsync", &AssetService::LoadTextAsync,
                "handle = assets:LoadTextAsync(key): starts loading the text asset at key; the handle completes in a "
                "later frame, also when the load fails")
        .Method("LoadShaderAsync", &AssetService::LoadShaderAsync,
                "handle = assets:LoadShaderAsync(key): starts loading the shader at key; the handle completes in a "
                "later frame, also when the load fails")
        .Method("LoadSpriteAtlasAsync", &AssetService::LoadSpriteAtlasAsync,
                "handle = assets:LoadSpriteAtlasAsync(key): starts loading the sprite atlas at key; the handle "
                "completes in a later frame, also when the load fails")
        .Method("LoadAnimationClipAsync", &AssetService::LoadAnimationClipAsync,
                "handle = assets:LoadAnimationClipAsync(key): starts loading the animation clip at key; the handle "
                "completes in a later frame, also when the load fails")
        .Method("LoadAnimatorControllerAsync", &AssetService::LoadAnimatorControllerAsync,
                "handle = assets:LoadAnimatorControllerAsync(key): starts loading the animator controller at key; "
                "the handle completes in a later frame, also when the load fails")
        .Method("LoadScriptableObjectAsync", &AssetService::LoadScriptableObjectAsync,
                "handle = assets:LoadScriptableObjectAsync(key): starts loading the data asset (.asset) at key; the "
                "handle completes in a later frame, also when the load fails")
        .Method("LoadAudioClipAsync", &AssetService::LoadAudioClipAsync,
                "handle = assets:LoadAudioClipAsync(key): starts loading the audio clip at key; the handle completes "
                "in a later frame, also when the load fails")
        .Method("LoadScene", &AssetService::LoadScene,
                "scene = assets:LoadScene(key, additive): loads the scene at key (used as given) beside the loaded "
                "ones "
                "(additive true) or in their place, blocking; a Corvane.Asset.SceneInstance whose GetScene() is nil "
                "when the load failed (error logged)")
        .Method("LoadSceneAsync", &AssetService::LoadSceneAsync,
                "assets:LoadSceneAsync(key, additive, fn): the same, asynchronously: fn(scene) runs in a later frame "
                "once the load has completed or failed; fn may be nil; an error in fn is logged");
}

} // namespace Corvane
