// The sprite service: sprite loads for display components, the icon packers and the loading look.
#include "asset/sprite_asset_service.h"

#include "asset/asset_instance.h"
#include "asset/asset_service.h"
#include "asset/file_loader.h"
#include "asset/sprite_asset_assignment.h"

#include "core/text.h"

#include "engine/log.h"
#include "engine/math.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

namespace Corvane::Asset {

using Common::HostServiceManager;

namespace {

// Brings sprites to display components and icons to images. A sprite request becomes a handle
// around either a finished reference or a pending load; both routes end in TryApplySprite, which
// hands the sprite to the component, and the handle keeps the reference until GiveUp. Icon
// requests go by the number of their folder to a packer, made on first need and kept in a map
// until it is replaced or the service is destroyed. The service also owns the texture, sprite and
// material that images borrow while their icon loads.
constexpr int LOADING_TEXTURE_SIZE = 8;

// The persistent or the shipped copy is a file; a refused path or a missing file is logged as the file loader does.
bool IconFileExists(const std::string& iconFile)
{
    std::string fullPath;
    try {
        bool underPersistent = false;
        fullPath = FileLoader::DetermineAssetLocation(iconFile, underPersistent);
    } catch (const std::exception& e) {
        engine::Log::Error(e.what());
        return false;
    }
    // With an error_code the check reports a file system failure as false instead of throwing, so
    // an unreadable path takes the same logged exit as a missing file.
    std::error_code error;
    if (std::filesystem::is_regular_file(fullPath, error))
        return true;
    engine::Log::Error("File not exist : " + fullPath + ".");
    return false;
}

} // namespace

// The loading handle.

std::shared_ptr<SpriteLoadingHandle> SpriteLoadingHandle::Create(SpriteAssetAssignment* assignment,
                                                                 std::shared_ptr<AssetAsyncLoadHandle> loadHandle,
                                                                 std::string path)
{
    // The constructor is private, which rules out std::make_shared here.
    std::shared_ptr<SpriteLoadingHandle> handle(new SpriteLoadingHandle());
    std::weak_ptr<SpriteLoadingHandle> weak = handle;
    // The handle owns the load and the load owns this callback, so a shared capture would form a
    // cycle and keep both alive. With the weak one, a handle dropped before completion is simply
    // skipped.
    loadHandle->OnComplete.Add([weak](AssetAsyncLoadHandle& loaded) {
        if (auto self = weak.lock())
            self->OnLoaded(loaded);
    });
    handle->m_path = std::move(path);
    handle->m_assignment = assignment;
    handle->m_loadHandle = std::move(loadHandle);
    return handle;
}

std::shared_ptr<SpriteLoadingHandle> SpriteLoadingHandle::Create(SpriteAssetAssignment* assignment,
                                                                 std::shared_ptr<AssetReference> assetRef)
{
    std::shared_ptr<SpriteLoadingHandle> handle(new SpriteLoadingHandle());
    handle->m_assetRef = std::move(assetRef);
    handle->m_assignment = assignment;
    // The component's Apply runs inside this call, before the caller has received the handle.
    SpriteAssetService::TryApplySprite(assignment, handle->m_assetRef);
    return handle;
}

void SpriteLoadingHandle::OnLoaded(AssetAsyncLoadHandle& loaded)
{
    // Emptying the member marks the load as no longer pending, so a later GiveUp does not cancel
    // it. The local copy keeps the load alive until this method returns, since `loaded` is still
    // read below.
    const std::shared_ptr<AssetAsyncLoadHandle> load = std::move(m_loadHandle);
    const auto& entry = loaded.Asset();
    // On this exit no result is taken: m_assetRef stays null, Apply is not called and GiveUp will
    // have nothing to dispose.
    if (!entry || entry->Status() != AssetRefObject::AssetStatus::DONE)
        return;
    // Taken before the component is looked up, because the count has to be given back even when
    // nobody is left to show the sprite.
    std::shared_ptr<AssetReference> reference = loaded.Result();
    SpriteAssetAssignment* assignment = m_assignment.Get();
    if (assignment == nullptr) {
        // Nobody shows it any more: the sprite must not stay counted.
        reference->Dispose();
        return;
    }
    // Stored before it is applied, so the handle already holds the sprite's count when the
    // component starts to show it.
    m_assetRef = std::move(reference);
    SpriteAssetService::TryApplySprite(assignment, m_assetRef);
}

// Works at either stage, pending or shown. Both pointers are reset after use, so a second call
// does nothing.
void SpriteLoadingHandle::GiveUp()
{
    if (m_loadHandle) {
        m_loadHandle->SetCancel(true);
        m_loadHandle.reset();
    }
    if (m_assetRef) {
        m_assetRef->Dispose();
        m_assetRef.reset();
    }
}

// The service.

SpriteAssetService* SpriteAssetService::Get()
{
    return HostServiceManager::Get<SpriteAssetService>(HostServiceManager::ServiceType::SPRITE_ASSET_SERVICE);
}

SpriteAssetService::SpriteAssetService()
    : m_loadingTexture(std::make_unique<engine::Texture2D>(LOADING_TEXTURE_SIZE, LOADING_TEXTURE_SIZE)),
      m_rotationMat(std::make_unique<engine::Material>("UI/IconLoadingRotation"))
{
    // The loading look is the service's own, so icons need no content to show that they are on their way.
    const std::vector<engine::Color32> white(LOADING_TEXTURE_SIZE * LOADING_TEXTURE_SIZE,
                                             engine::Color32(255, 255, 255, 255));
    m_loadingTexture->SetPixels32(white);
    m_loadingTexture->SetName("IconLoading");
    // The sprite covers the whole 8 by 8 texture with its pivot in the middle. It is declared
    // after the texture in the class and so is destroyed before it.
    m_loadingSprite = engine::Sprite::Create(
        m_loadingTexture.get(), engine::Rect(0.0f, 0.0f, LOADING_TEXTURE_SIZE, LOADING_TEXTURE_SIZE),
        engine::Vector2(0.5f, 0.5f));
    m_rotationMat->SetName("IconLoadingRotation");
}

SpriteAssetService::~SpriteAssetService() = default;

void SpriteAssetService::Destroy()
{
    // Disposed explicitly, because packers are shared pointers and clearing the map alone would
    // not end one that is also held elsewhere.
    for (const auto& [key, packer] : m_packedSprites)
        packer->Dispose();
    m_packedSprites.clear();
}

std::shared_ptr<SpriteLoadingHandle> SpriteAssetService::RequestSprite(SpriteAssetAssignment* assignment,
                                                                       std::string_view path, bool sync)
{
    AssetService& assets = AssetService::Require();
    if (sync)
        return SpriteLoadingHandle::Create(assignment, assets.Load<engine::Sprite>(std::string(path)));
    return SpriteLoadingHandle::Create(assignment, assets.LoadAsync<engine::Sprite>(std::string(path)), std::string(path));
}

void SpriteAssetService::TryApplySprite(SpriteAssetAssignment* assignment,
                                        const std::shared_ptr<AssetReference>& assetRef)
{
    // An unfinished reference is left alone without an error; a finished one is applied even if
    // its sprite is null, which shows the display empty.
    if (assignment != nullptr && assetRef && assetRef->IsFinished())
        assignment->Apply(assetRef->GetSprite());
}

std::shared_ptr<PackedSprite::SpriteElement> SpriteAssetService::RequestIcon(std::string path)
{
    // Both slash styles lead to one icon name: "64\a.png" becomes "64/a.png", giving folder "64",
    // key 64 and the file "UI/Icon/64/a.png".
    std::replace(path.begin(), path.end(), '\\', '/');
    const std::size_t slash = path.find('/');
    const std::string folder = path.substr(0, slash);
    // A path without a slash has no folder, so "64" alone is refused although it parses as a
    // number. In that case `folder` is the whole path, which is what the log line shows.
    const std::optional<std::int32_t> key = slash == std::string::npos ? std::nullopt : Text::ParseInt32(folder);
    if (!key) {
        engine::Log::Error("int parse error : " + folder);
        return nullptr;
    }
    const std::string iconFile = "UI/Icon/" + path;
    PackedSprite* packer = PackerFor(*key, iconFile);
    return packer ? packer->Request(iconFile) : nullptr;
}

PackedSprite* SpriteAssetService::PackerFor(int key, const std::string& iconFile)
{
    // A known folder skips the file check, so a missing icon in it is left to the packer's
    // Request.
    if (auto found = m_packedSprites.find(key); found != m_packedSprites.end())
        return found->second.get();
    // A folder's number is the edge of its icons. Each packer owns a whole texture, so one is made only for a
    // folder that holds the icon asked for.
    if (!IconFileExists(iconFile))
        return nullptr;
    // A failed creation is not remembered; the next request for this folder tries again.
    std::shared_ptr<PackedSprite> packer = PackedSprite::Create(key, PACK_TEXTURE_SIZE);
    if (!packer)
        return nullptr;
    // The map keeps ownership. The returned pointer is good only until RegisterPacker replaces
    // this key or Destroy clears the map.
    return m_packedSprites.emplace(key, std::move(packer)).first->second.get();
}

const PackedSprite* SpriteAssetService::PackerOf(int key) const
{
    const auto found = m_packedSprites.find(key);
    return found == m_packedSprites.end() ? nullptr : found->second.get();
}

void SpriteAssetService::RegisterPacker(int key, std::shared_ptr<PackedSprite> packer)
{
    if (auto found = m_packedSprites.find(key); found != m_packedSprites.end())
        found->second->Dispose();
    m_packedSprites[key] = std::move(packer);
}

void SpriteAssetService::ApplyLoadingFx(engine::Image* image) const
{
    if (image == nullptr)
        return;
    // The image gets plain pointers to objects the service owns, and all loading images share the
    // one material, so a change to it shows on each of them.
    image->SetMaterial(m_rotationMat.get());
    image->SetSprite(m_loadingSprite.get());
}

void SpriteAssetService::ClearLoadingFx(engine::Image* image)
{
    if (image == nullptr)
        return;
    // Clears whatever the image holds, not just the loading look, so call it before setting the
    // real icon; afterwards it would wipe that icon.
    image->SetMaterial(nullptr);
    image->SetSprite(nullptr);
}

} // namespace Corvane::Asset
