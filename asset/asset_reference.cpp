// Counting holders of cache entries, GUID loads, instantiation and the deferred instantiation context.
#include "asset/asset_reference.h"

#include "asset/asset_async_load_handle.h"
#include "asset/asset_container.h"
#include "asset/asset_instance.h"
#include "asset/asset_service.h"
#include "asset/template_asset_instance.h"

#include "engine/assets/animation_assets.h"
#include "engine/assets/audio_clip.h"
#include "engine/catalog/catalog.h"
#include "engine/assets/material.h"
#include "engine/assets/mesh.h"
#include "engine/assets/sprite.h"
#include "engine/assets/text_asset.h"
#include "engine/assets/texture.h"
#include "engine/log.h"

#include <fmt/format.h>

#include <functional>

namespace Corvane::Asset {

using AssetStatus = AssetRefObject::AssetStatus;

AssetReference::AssetReference() = default;

// Only remembers the GUID; the load starts with the first getter or with LoadAsync.
AssetReference::AssetReference(std::string guid)
    : m_assetRef(std::make_unique<engine::CatalogGuidReference>(std::move(guid)))
{
}

// Takes over one catalogue reference of the caller. A new entry acquires its own first, so the
// operation goes from 1 to 2 and back to 1; releasing before that could free it while nothing
// holds it.
AssetReference::AssetReference(const engine::CatalogHandle& completed, AssetContainer& container)
{
    SetAsset(AssetInstance::FindOrCreate(container, completed));
    engine::CatalogHandle load = completed;
    load.Release();
}

AssetReference::AssetReference(const engine::CatalogHandle& completed)
    : AssetReference(completed, AssetService::Require().Container())
{
}

// Does not lower the entry's count. Dispose has to be called before the last owner lets go, or the
// count stays up and the sweep keeps the entry.
AssetReference::~AssetReference() = default;

// Copies the GUID alone, not the entry or its count, so the copy loads for itself. A source
// without a GUID, such as one made by Holding, gives an empty reference.
std::shared_ptr<AssetReference> AssetReference::CopyOf(const std::shared_ptr<AssetReference>& source)
{
    if (!source || !source->m_assetRef)
        return std::make_shared<AssetReference>();
    return std::make_shared<AssetReference>(source->m_assetRef->AssetGUID());
}

std::shared_ptr<AssetReference> AssetReference::Holding(std::shared_ptr<AssetInstance> entry)
{
    auto reference = std::make_shared<AssetReference>();
    reference->SetAsset(std::move(entry));
    return reference;
}

// The one place where this class changes an entry's count, so each reference accounts for at most
// one. Setting the same entry again takes a count of 1 to 0 and back to 1, which restamps its zero
// time but frees nothing, since only the sweep frees.
void AssetReference::SetAsset(std::shared_ptr<AssetInstance> entry)
{
    if (m_asset)
        m_asset->Release();
    m_asset = std::move(entry);
    if (m_asset)
        m_asset->IncRef();
}

// True for a failed load as well, so success needs a check for DONE.
bool AssetReference::IsFinished() const { return m_asset && m_asset->IsFinished(); }

std::string AssetReference::AssetGUID() const { return m_assetRef ? m_assetRef->AssetGUID() : std::string(); }

bool AssetReference::GUIDValid() const { return m_assetRef && !m_assetRef->AssetGUID().empty(); }

// Loads synchronously on the first call and then keeps the entry, even a failed one, which makes
// later calls return null without a new attempt. The type steers only that first load; afterwards
// the same object is cast to whatever is asked for.
engine::Object* AssetReference::GetAsset(const engine::AssetType& type)
{
    if (!m_asset) {
        if (!m_assetRef)
            return nullptr;
        AssetContainer& container = AssetService::Require().Container();
        // The GUID reference keeps this operation, and the reference its load took, until Dispose.
        engine::CatalogHandle load =
            m_assetRef->IsValid() ? m_assetRef->OperationHandle() : m_assetRef->LoadAssetAsync(type);
        // Must come before FindOrCreate, which needs the finished result to choose a
        // TemplateAssetInstance for a GameObject.
        load.WaitForCompletion();
        SetAsset(AssetInstance::FindOrCreate(container, load));
    }
    return type.Cast(m_asset->EngineObject());
}

engine::Object* AssetReference::GetObject() { return GetAsset(engine::AssetType::Of<engine::Object>()); }
engine::Shader* AssetReference::GetShader() { return GetScriptableObject<engine::Shader>(); }
engine::Sprite* AssetReference::GetSprite() { return GetScriptableObject<engine::Sprite>(); }
engine::Texture* AssetReference::GetTexture() { return GetScriptableObject<engine::Texture>(); }
engine::Texture3D* AssetReference::GetTexture3D() { return GetScriptableObject<engine::Texture3D>(); }
engine::TextAsset* AssetReference::GetTextAsset() { return GetScriptableObject<engine::TextAsset>(); }
engine::Material* AssetReference::GetMaterial() { return GetScriptableObject<engine::Material>(); }
engine::GameObject* AssetReference::GetGameObject() { return GetScriptableObject<engine::GameObject>(); }
engine::AudioClip* AssetReference::GetAudioClip() { return GetScriptableObject<engine::AudioClip>(); }
engine::AnimationClip* AssetReference::GetAnimationClip() { return GetScriptableObject<engine::AnimationClip>(); }
engine::Mesh* AssetReference::GetMesh() { return GetScriptableObject<engine::Mesh>(); }

// Null means there is nothing to wait for: the entry has already finished, perhaps as failed, or
// there is no GUID.
std::shared_ptr<AssetAsyncLoadHandle> AssetReference::LoadAsync(const engine::AssetType& type)
{
    if (IsFinished() || !GUIDValid())
        return nullptr;
    // Loaded through the catalogue and not through m_assetRef, so this operation's reference
    // belongs to the handle and Dispose has none to release for it.
    auto handle = AssetAsyncLoadHandle::Create(AssetService::Require().Container(),
                                               engine::Catalog::LoadAssetByGuidAsync(m_assetRef->AssetGUID(), type));
    // The load does not keep this reference alive; if it is gone by completion, no count is taken.
    std::weak_ptr<AssetReference> weak = weak_from_this();
    handle->OnComplete.Add([weak](AssetAsyncLoadHandle& completed) {
        if (auto self = weak.lock())
            self->SetAsset(completed.Asset());
        // Given back in either case: the entry has held its own reference since it was attached.
        completed.GiveBackLoadReference();
    });
    return handle;
}

engine::GameObject* AssetReference::Instantiate(engine::Transform* parent, bool stayWorldPosition)
{
    // Called for its side effect of loading the asset if needed, which may block; the entry is
    // what matters below.
    GetGameObject();
    // A plain entry, for an asset that is no GameObject, fails this cast and yields null.
    auto entry = std::dynamic_pointer_cast<TemplateAssetInstance>(m_asset);
    return entry && entry->Status() == AssetStatus::DONE ? entry->Instantiate(parent, stayWorldPosition) : nullptr;
}

engine::GameObject* AssetReference::Instantiate(const engine::Vector3& position)
{
    return Instantiate(position, engine::Quaternion::Identity(), nullptr);
}

engine::GameObject* AssetReference::Instantiate(const engine::Vector3& position, const engine::Quaternion& rotation,
                                                engine::Transform* parent)
{
    GetGameObject();
    auto entry = std::dynamic_pointer_cast<TemplateAssetInstance>(m_asset);
    return entry && entry->Status() == AssetStatus::DONE ? entry->Instantiate(position, rotation, parent) : nullptr;
}

std::shared_ptr<AssetReference::InstantiateAsyncContext> AssetReference::InstantiateAsync(engine::Transform* parent,
                                                                                          bool stayWorldPosition)
{
    // Throws std::bad_weak_ptr unless this reference is owned by a shared_ptr.
    return InstantiateAsyncContext::Create(shared_from_this(), parent, stayWorldPosition);
}

std::shared_ptr<AssetReference::InstantiateAsyncContext> AssetReference::InstantiateAsync(
    const engine::Vector3& position)
{
    return InstantiateAsync(position, engine::Quaternion::Identity(), nullptr);
}

std::shared_ptr<AssetReference::InstantiateAsyncContext> AssetReference::InstantiateAsync(
    const engine::Vector3& position, const engine::Quaternion& rotation, engine::Transform* parent)
{
    return InstantiateAsyncContext::Create(shared_from_this(), position, rotation, parent);
}

// Never starts a load: before the template is loaded the call has no effect.
void AssetReference::InitPool(const std::string& name, int prefer, int max)
{
    auto entry = std::dynamic_pointer_cast<TemplateAssetInstance>(m_asset);
    if (entry && entry->Status() == AssetStatus::DONE)
        entry->InitPool(name, prefer, max);
}

// Gives back the count, then the operation that GetAsset loaded. In that case the GUID goes too
// and the reference ends up empty; after LoadAsync alone m_assetRef has no operation, so the GUID
// stays and can be loaded again. A second call changes nothing.
void AssetReference::Dispose()
{
    SetAsset(nullptr);
    if (m_assetRef && m_assetRef->IsValid()) {
        m_assetRef->ReleaseAsset();
        m_assetRef.reset();
    }
}

std::string AssetReference::ToString() const
{
    const engine::Object* asset = m_asset ? m_asset->EngineObject() : nullptr;
    return asset ? asset->GetName() : "Not loaded";
}

// Compares the identity of the GUID objects, not their text: two references made from the same
// GUID are unequal.
bool AssetReference::Equals(const AssetReference* other) const
{
    return other == this || (other != nullptr && m_assetRef && other->m_assetRef.get() == m_assetRef.get());
}

// Follows the same identity as Equals. Dispose can drop m_assetRef and so change the hash, so a
// reference used as a key must not be disposed while it is in the table.
std::size_t AssetReference::GetHashCode() const
{
    const void* identity = m_assetRef ? static_cast<const void*>(m_assetRef.get()) : static_cast<const void*>(this);
    return std::hash<const void*>()(identity);
}

// The deferred instantiation context.

std::shared_ptr<AssetReference::InstantiateAsyncContext> AssetReference::InstantiateAsyncContext::Create(
    std::shared_ptr<AssetReference> ref, engine::Transform* parent, bool stayWorldPosition)
{
    std::shared_ptr<InstantiateAsyncContext> context(new InstantiateAsyncContext());
    context->m_ctorType = 1;
    context->m_parent = parent;
    context->m_stayWorldPosition = stayWorldPosition;
    // Starts the load before the context is queued; the parameters are already in place by then.
    context->SetRef(std::move(ref));
    context->Enqueue();
    return context;
}

std::shared_ptr<AssetReference::InstantiateAsyncContext> AssetReference::InstantiateAsyncContext::Create(
    std::shared_ptr<AssetReference> ref, const engine::Vector3& position, const engine::Quaternion& rotation,
    engine::Transform* parent)
{
    std::shared_ptr<InstantiateAsyncContext> context(new InstantiateAsyncContext());
    // 2 selects position and rotation in Instantiate, 1 the parent with stayWorldPosition.
    context->m_ctorType = 2;
    context->m_position = position;
    context->m_rotation = rotation;
    context->m_parent = parent;
    context->SetRef(std::move(ref));
    context->Enqueue();
    return context;
}

void AssetReference::InstantiateAsyncContext::SetRef(std::shared_ptr<AssetReference> ref)
{
    m_ref = std::move(ref);
    if (GetAssetReady())
        return;
    // The returned handle is dropped on purpose: the container keeps it until completion, and its
    // handler fills m_ref.
    if (m_ref && m_ref->LoadAsync<engine::GameObject>())
        return;
    // Nothing will ever make it ready: waiting for it would block every context behind it.
    m_failed = true;
    engine::Log::Error("Deferred instantiation of an empty asset reference: nothing to instantiate.");
}

void AssetReference::InstantiateAsyncContext::Enqueue()
{
    AssetService::Require().EnqueueInstantiate(shared_from_this());
}

// A failed load counts as ready too, so it does not hold up the queue; Instantiate then does
// nothing.
bool AssetReference::InstantiateAsyncContext::GetAssetReady() const { return m_ref && m_ref->IsFinished(); }

// Expects GetAssetReady to be true, which also guarantees that m_ref is set. For a failed load or
// an asset that is no template it returns without invoking Callback.
void AssetReference::InstantiateAsyncContext::Instantiate()
{
    if (IsDropped())
        return;
    auto entry = std::dynamic_pointer_cast<TemplateAssetInstance>(m_ref->Asset());
    if (!entry || entry->Status() != AssetStatus::DONE)
        return;
    // Set before foreign code runs, so the callback already finds the context spent.
    m_spent = true;
    engine::GameObject* instance = m_ctorType == 1 ? entry->Instantiate(m_parent.Get(), m_stayWorldPosition)
                                                   : entry->Instantiate(m_position, m_rotation, m_parent.Get());
    Callback.Invoke(instance);
}

std::string AssetReference::InstantiateAsyncContext::ToString() const
{
    // An absent entry formats as nothing, as a null argument of a composite format does.
    const auto& entry = m_ref ? m_ref->Asset() : nullptr;
    // Gives "Context : Corvane.Asset.AssetInstance" for a plain entry and "Context : " without
    // one.
    return fmt::format("Context : {0}", entry ? entry->ToString() : std::string());
}

} // namespace Corvane::Asset

// Never leaves a null pointer: an empty GUID becomes a reference without m_assetRef, whose
// GetAsset returns null instead of trying to load an empty key.
void engine::FieldTraits<std::shared_ptr<Corvane::Asset::AssetReference>>::Read(
    const nlohmann::json& value, std::shared_ptr<Corvane::Asset::AssetReference>& out, DocumentContext& context)
{
    CatalogGuidReference guid;
    FieldTraits<CatalogGuidReference>::Read(value, guid, context);
    out = guid.AssetGUID().empty() ? std::make_shared<Corvane::Asset::AssetReference>()
                                   : std::make_shared<Corvane::Asset::AssetReference>(guid.AssetGUID());
}
