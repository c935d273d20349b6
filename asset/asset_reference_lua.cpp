// Lua registration of asset references.
#include "asset/asset_reference.h"

#include "engine_lua/engine_event_lua.h"
#include "engine_lua/engine_lifetime.h"

#include "engine/assets/animation_assets.h"
#include "engine/assets/audio_clip.h"
#include "engine/assets/material.h"
#include "engine/assets/mesh.h"
#include "engine/assets/sprite.h"
#include "engine/assets/text_asset.h"
#include "engine/assets/texture.h"
#include "engine/game_object.h"
#include "engine/transform.h"

namespace Corvane {

// Binds the counted asset holder and its deferred instantiation context to Lua, so that scripts
// and C++ work on the same shared objects. A script makes a holder, empty or from a GUID, reads
// the asset through a typed getter or instantiates it, and ends with Dispose, since collection by
// Lua leaves the count in place. InstantiateAsync on the holder returns the second class
// registered here, which is why one call registers the two together. The asset service then works
// that context off in its queue, and the script hears of the result through the context's
// Callback.
void RegisterAssetReference(interop::State& lua)
{
    using Asset::AssetReference;
    using Context = AssetReference::InstantiateAsyncContext;
    using engine::Transform;
    using engine::Vector3;

    // The factories use make_shared because the class derives from enable_shared_from_this:
    // deferred instantiation needs a shared owner to keep the holder alive. Instantiate and
    // InstantiateAsync have three overloads each, so a bare member address would be ambiguous; the
    // static_cast picks one, and a changed signature in the header must be changed here too.
    // GetHashCode goes through a lambda because Lua integers are signed: with 64 bits on both
    // sides, a hash of 2^64 - 1 reaches the script as -1, which still serves for comparing.
    // LoadAsync and SetAsset are not registered, so scripts load through the getters or by
    // instantiating.
    interop::Class<AssetReference>(lua, "Corvane.Asset.AssetReference",
                                   "the counted holder of one cached asset, by a load or by GUID: Dispose it when done")
        .Factory([] { return std::make_shared<AssetReference>(); },
                 "Corvane.Asset.AssetReference(): an empty reference; its getters give nil")
        .Factory([](std::string guid) { return std::make_shared<AssetReference>(std::move(guid)); },
                 "Corvane.Asset.AssetReference(guid): a reference to the catalogue's asset of that GUID, loaded on "
                 "first use")
        .Property("IsFinished", &AssetReference::IsFinished,
                  "ref.IsFinished: true when it holds an asset that has loaded or failed")
        .Property("AssetGUID", &AssetReference::AssetGUID, "ref.AssetGUID: its GUID; \"\" for a reference without one")
        .Method("GUIDValid", &AssetReference::GUIDValid,
                "ok = ref:GUIDValid(): true when it has a GUID that is not \"\"")
        .Method("GetObject", &AssetReference::GetObject,
                "asset = ref:GetObject(): the held asset of any type, nil when there is none or it failed; a GUID "
                "reference that holds nothing loads it first, blocking, and raises when the asset service is not "
                "registered")
        .Method("GetShader", &AssetReference::GetShader,
                "shader = ref:GetShader(): an Engine.Shader, else nil (as GetObject)")
        .Method("GetSprite", &AssetReference::GetSprite,
                "sprite = ref:GetSprite(): an Engine.Sprite, else nil (as GetObject)")
        .Method("GetTexture", &AssetReference::GetTexture,
                "texture = ref:GetTexture(): an Engine.Texture, else nil (as GetObject)")
        .Method("GetTexture3D", &AssetReference::GetTexture3D,
                "texture = ref:GetTexture3D(): an Engine.Texture3D, else nil (as GetObject)")
        .Method("GetTextAsset", &AssetReference::GetTextAsset,
                "text = ref:GetTextAsset(): an Engine.TextAsset, else nil (as GetObject)")
        .Method("GetMaterial", &AssetReference::GetMaterial,
                "material = ref:GetMaterial(): an Engine.Material, else nil (as GetObject)")
        .Method("GetGameObject", &AssetReference::GetGameObject,
                "template = ref:GetGameObject(): the object template, an Engine.GameObject (instantiate it rather than "
                "change it), else nil (as GetObject)")
        .Method("GetAudioClip", &AssetReference::GetAudioClip,
                "clip = ref:GetAudioClip(): an Engine.AudioClip, else nil (as GetObject)")
        .Method("GetAnimationClip", &AssetReference::GetAnimationClip,
                "clip = ref:GetAnimationClip(): an Engine.AnimationClip, else nil (as GetObject)")
        .Method("GetMesh", &AssetReference::GetMesh, "mesh = ref:GetMesh(): an Engine.Mesh, else nil (as GetObject)")
        .Method("Instantiate", static_cast<engine::GameObject* (AssetReference::*)(Transform*, bool)>(
                                   &AssetReference::Instantiate),
                "go = ref:Instantiate(parent, stayWorldPosition): a new instance of the template under parent (nil: a "
                "root), from its pool when it has one, loading it first (blocking); nil when the asset is no loaded "
                "object template; give it back with Corvane.Asset.AssetService.Recycle")
        .Method("Instantiate",
                static_cast<engine::GameObject* (AssetReference::*)(const Vector3&)>(&AssetReference::Instantiate),
                "go = ref:Instantiate(position): the same, a root at position with no rotation")
        .Method("Instantiate",
                static_cast<engine::GameObject* (AssetReference::*)(const Vector3&, const engine::Quaternion&,
                                                                    Transform*)>(&AssetReference::Instantiate),
                "go = ref:Instantiate(position, rotation, parent): the same, placed at position and rotation in the "
                "world")
        .Method("InstantiateAsync",
                static_cast<std::shared_ptr<Context> (AssetReference::*)(Transform*, bool)>(
                    &AssetReference::InstantiateAsync),
                "ctx = ref:InstantiateAsync(parent, stayWorldPosition): queues an instantiation that the asset service "
                "carries out once the template has loaded, a few per frame, in order; ctx.Callback gets the instance; "
                "an empty reference logs an error and never calls back")
        .Method("InstantiateAsync",
                static_cast<std::shared_ptr<Context> (AssetReference::*)(const Vector3&)>(
                    &AssetReference::InstantiateAsync),
                "ctx = ref:InstantiateAsync(position): the same, a root at position with no rotation")
        .Method("InstantiateAsync",
                static_cast<std::shared_ptr<Context> (AssetReference::*)(const Vector3&, const engine::Quaternion&,
                                                                         Transform*)>(&AssetReference::InstantiateAsync),
                "ctx = ref:InstantiateAsync(position, rotation, parent): the same, placed at position and rotation")
        .Method("InitPool", &AssetReference::InitPool,
                "ref:InitPool(name, prefer, max): for a loaded template always raises, \"Pool is created!\" when it "
                "has its pool, else \"<name> need add PoolCacheGO component.\" (pools come from the template's "
                "PoolCacheGO); anything else does nothing")
        .Method("Dispose", &AssetReference::Dispose,
                "ref:Dispose(): gives its count back; a GUID reference that loaded through a getter also forgets its "
                "GUID; again does nothing")
        .Method("Equals", &AssetReference::Equals,
                "same = ref:Equals(other): true only for this same reference; false for nil")
        .Method("GetHashCode", [](const AssetReference& ref) { return static_cast<lua_Integer>(ref.GetHashCode()); },
                "hash = ref:GetHashCode(): an integer fixed for the reference's life")
        .Method("ToString", &AssetReference::ToString,
                "name = ref:ToString(): the loaded asset's name, else \"Not loaded\"")
        .MetaMethod("__tostring", &AssetReference::ToString, "tostring(ref): as ref:ToString()");

    // There is no factory, because a context makes sense only once Create has tied it to a
    // reference and queued it; scripts get theirs from ref:InstantiateAsync. That call only
    // queues, so a handler added to Callback straight afterwards is in time. Cancel is read when
    // the context reaches the head of the queue, not when it is set: a cancelled context keeps its
    // place until then, and setting Cancel back to false before its turn lets it run as usual.
    // GetAssetReady is also true after a failed load, so it does not promise an instance.
    interop::Class<Context>(lua, "Corvane.Asset.AssetReference.InstantiateAsyncContext",
                            "one deferred instantiation, carried out by the asset service a few per frame, in order")
        .Method("GetAssetReady", &Context::GetAssetReady,
                "ready = ctx:GetAssetReady(): true once the template has loaded or failed")
        .Method("Instantiate", &Context::Instantiate,
                "ctx:Instantiate(): instantiates now and raises Callback, once, so the queue will not; nothing when "
                "cancelled, already done, or the asset is no loaded object template")
        .Property("Cancel", &Context::Cancel, &Context::SetCancel,
                  "ctx.Cancel: set before its turn, the queue drops it: no instance, no Callback")
        .Event("Callback", &Context::Callback,
               "ctx.Callback:Add(fn) / :Remove(fn): fn(instance) runs once the instance is made; an error in fn is "
               "logged and goes no further")
        .Method("ToString", &Context::ToString,
                "text = ctx:ToString(): \"Context : \" and the template's cache entry (nothing once it has none)")
        .MetaMethod("__tostring", &Context::ToString, "tostring(ctx): as ctx:ToString()");
}

} // namespace Corvane
