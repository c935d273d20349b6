// Lua registration of asset references.
#include "asset/asset_reference.h"

#include "lua/engine_lua/engine_lifetime.h"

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

void RegisterAssetReference(luabind::State& lua)
{
    using Asset::AssetReference;
    using engine::Transform;
    using engine::Vector3;

    luabind::Class<AssetReference>(lua, "Corvane.Asset.AssetReference",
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
        .Method("InitPool", &AssetReference::InitPool, "ref:InitPool(name, prefer, max): pool the template's instances")
        .Method("Dispose", &AssetReference::Dispose, "ref:Dispose(): gives the count back")
        .Method("Equals", &AssetReference::Equals, "ref:Equals(other): the same reference, or the same GUID reference")
        .Method("GetHashCode", [](const AssetReference& ref) { return static_cast<lua_Integer>(ref.GetHashCode()); },
                "ref:GetHashCode()")
        .MetaMethod("__tostring", &AssetReference::ToString, "tostring(ref)");
}

} // namespace Corvane
