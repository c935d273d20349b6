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

void RegisterAssetReference(interop::State& lua)
{
    using Asset::AssetReference;
    using Context = AssetReference::InstantiateAsyncContext;
    using engine::Transform;
    using engine::Vector3;

    interop::Class<AssetReference>(lua, "Corvane.Asset.AssetReference",
                                   "the counted holder of one cached asset: Dispose it when done")
        .Factory([] { return std::make_shared<AssetReference>(); },
                 "Corvane.Asset.AssetReference(): an empty reference")
        .Factory([](std::string guid) { return std::make_shared<AssetReference>(std::move(guid)); },
                 "Corvane.Asset.AssetReference(guid): a reference by GUID, not loaded yet")
        .Property("IsFinished", &AssetReference::IsFinished, "ref.IsFinished: loaded or failed")
        .Property("AssetGUID", &AssetReference::AssetGUID, "ref.AssetGUID")
        .Method("GUIDValid", &AssetReference::GUIDValid, "ref:GUIDValid()")
        .Method("GetObject", &AssetReference::GetObject, "ref:GetObject(): the asset, or nil")
        .Method("GetShader", &AssetReference::GetShader, "ref:GetShader()")
        .Method("GetSprite", &AssetReference::GetSprite, "ref:GetSprite()")
        .Method("GetTexture", &AssetReference::GetTexture, "ref:GetTexture()")
        .Method("GetTexture3D", &AssetReference::GetTexture3D, "ref:GetTexture3D()")
        .Method("GetTextAsset", &AssetReference::GetTextAsset, "ref:GetTextAsset()")
        .Method("GetMaterial", &AssetReference::GetMaterial, "ref:GetMaterial()")
        .Method("GetGameObject", &AssetReference::GetGameObject, "ref:GetGameObject(): the template, or nil")
        .Method("GetAudioClip", &AssetReference::GetAudioClip, "ref:GetAudioClip()")
        .Method("GetAnimationClip", &AssetReference::GetAnimationClip, "ref:GetAnimationClip()")
        .Method("GetMesh", &AssetReference::GetMesh, "ref:GetMesh()")
        .Method("Instantiate", static_cast<engine::GameObject* (AssetReference::*)(Transform*, bool)>(
                                   &AssetReference::Instantiate),
                "ref:Instantiate(parent, stayWorldPosition): an instance of the template")
        .Method("Instantiate",
                static_cast<engine::GameObject* (AssetReference::*)(const Vector3&)>(&AssetReference::Instantiate),
                "ref:Instantiate(position)")
        .Method("Instantiate",
                static_cast<engine::GameObject* (AssetReference::*)(const Vector3&, const engine::Quaternion&,
                                                                    Transform*)>(&AssetReference::Instantiate),
                "ref:Instantiate(position, rotation, parent)")
        .Method("InstantiateAsync",
                static_cast<std::shared_ptr<Context> (AssetReference::*)(Transform*, bool)>(
                    &AssetReference::InstantiateAsync),
                "ctx = ref:InstantiateAsync(parent, stayWorldPosition): an instance in a later frame, see ctx.Callback")
        .Method("InstantiateAsync",
                static_cast<std::shared_ptr<Context> (AssetReference::*)(const Vector3&)>(
                    &AssetReference::InstantiateAsync),
                "ctx = ref:InstantiateAsync(position)")
        .Method("InstantiateAsync",
                static_cast<std::shared_ptr<Context> (AssetReference::*)(const Vector3&, const engine::Quaternion&,
                                                                         Transform*)>(&AssetReference::InstantiateAsync),
                "ctx = ref:InstantiateAsync(position, rotation, parent)")
        .Method("InitPool", &AssetReference::InitPool, "ref:InitPool(name, prefer, max): pool the template's instances")
        .Method("Dispose", &AssetReference::Dispose, "ref:Dispose(): gives the count back")
        .Method("Equals", &AssetReference::Equals, "ref:Equals(other): the same reference, or the same GUID reference")
        .Method("GetHashCode", [](const AssetReference& ref) { return static_cast<lua_Integer>(ref.GetHashCode()); },
                "ref:GetHashCode()")
        .Method("ToString", &AssetReference::ToString, "ref:ToString(): the asset's name, else \"Not loaded\"")
        .MetaMethod("__tostring", &AssetReference::ToString, "tostring(ref)");

    interop::Class<Context>(lua, "Corvane.Asset.AssetReference.InstantiateAsyncContext",
                            "one deferred instantiation, worked off by the asset service a few per frame")
        .Method("GetAssetReady", &Context::GetAssetReady, "ctx:GetAssetReady(): the template has finished loading")
        .Method("Instantiate", &Context::Instantiate,
                "ctx:Instantiate(): instantiates now and raises Callback; nothing when cancelled or not a loaded template")
        .Property("Cancel", &Context::Cancel, &Context::SetCancel,
                  "ctx.Cancel: set before its turn, the queue drops it without an instance")
        .Event("Callback", &Context::Callback, "ctx.Callback:Add(fn) / :Remove(fn): fn(instance) once it is made")
        .Method("ToString", &Context::ToString, "ctx:ToString(): \"Context : \" and the template's entry")
        .MetaMethod("__tostring", &Context::ToString, "tostring(ctx)");
}

} // namespace Corvane
