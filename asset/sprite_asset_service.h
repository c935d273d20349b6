// SpriteAssetService: loads sprites on behalf of display components and holds each one's sprite while it is shown;
// owns the icon packers and the loading look of icons.
#pragma once

#include "asset/asset_async_load_handle.h"
#include "asset/asset_reference.h"
#include "asset/packed_sprite.h"

#include "core/host_service_manager.h"
#include "core/i_service.h"

#include "engine/assets/material.h"
#include "engine/assets/sprite.h"
#include "engine/assets/texture.h"
#include "engine/object.h"
#include "engine/ui/image.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace Corvane::Asset {

class SpriteAssetAssignment;

// One sprite assignment of one component: the pending load, then the reference of the sprite shown.
class SpriteLoadingHandle final : public std::enable_shared_from_this<SpriteLoadingHandle> {
public:
    // Asynchronous: applies the sprite when the load completes, if the component still exists.
    static std::shared_ptr<SpriteLoadingHandle> Create(SpriteAssetAssignment* assignment,
                                                       std::shared_ptr<AssetAsyncLoadHandle> loadHandle,
                                                       std::string path);
    // Blocking: applies the loaded sprite at once.
    static std::shared_ptr<SpriteLoadingHandle> Create(SpriteAssetAssignment* assignment,
                                                       std::shared_ptr<AssetReference> assetRef);

    // Cancels the pending load and gives the sprite's count back.
    void GiveUp();
    std::string ToString() const { return "Loading Sprite --> " + m_path; }

    const std::shared_ptr<AssetReference>& AssetRef() const { return m_assetRef; }

private:
    SpriteLoadingHandle() = default;
    void OnLoaded(AssetAsyncLoadHandle& loaded);

    std::string m_path;
    std::shared_ptr<AssetReference> m_assetRef;
    std::shared_ptr<AssetAsyncLoadHandle> m_loadHandle;
    engine::Ref<SpriteAssetAssignment> m_assignment;
};

class SpriteAssetService final : public Common::IService, public Common::IServiceUpdate {
public:
    using SpriteLoadingHandle = Asset::SpriteLoadingHandle;

    // Edge in pixels of the shared texture of a packer made on first need.
    static constexpr int PACK_TEXTURE_SIZE = 1024;

    static SpriteAssetService* Get();

    SpriteAssetService();
    ~SpriteAssetService() override;

    int ServiceType() const override
    {
        return static_cast<int>(Common::HostServiceManager::ServiceType::SPRITE_ASSET_SERVICE);
    }
    void Initialize() override {}
    void Update() override {}
    // Disposes every icon packer.
    void Destroy() override;

    // Loads the sprite for the component, blocking or asynchronously (the asset service's key rule applies).
    std::shared_ptr<SpriteLoadingHandle> RequestSprite(SpriteAssetAssignment* assignment, std::string_view path,
                                                       bool sync);
    // Applies the reference's sprite (none when it failed) once the reference is finished.
    static void TryApplySprite(SpriteAssetAssignment* assignment, const std::shared_ptr<AssetReference>& assetRef);

    // "<n>/<file>" is read as "UI/Icon/<n>/<file>" by packer n, whose cells are n pixels square; null when the
    // folder is no number or no packer can be made for it. A packer is made on first need, only once the icon file
    // is known to exist (so the folder does) and only when its cells fit the packer texture: paths from Lua or from
    // server data cannot make packers without bound.
    std::shared_ptr<PackedSprite::SpriteElement> RequestIcon(std::string path);
    // Makes `packer` the one for icons under folder `key`, replacing any made before.
    void RegisterPacker(int key, std::shared_ptr<PackedSprite> packer);
    // The packer for folder `key`, or null when none has been made.
    const PackedSprite* PackerOf(int key) const;
    void ApplyLoadingFx(engine::Image* image) const;
    static void ClearLoadingFx(engine::Image* image);

    engine::Sprite* LoadingSprite() const { return m_loadingSprite.get(); }
    engine::Material* RotationMaterial() const { return m_rotationMat.get(); }

private:
    PackedSprite* PackerFor(int key, const std::string& iconFile);

    std::map<int, std::shared_ptr<PackedSprite>> m_packedSprites;
    std::unique_ptr<engine::Texture2D> m_loadingTexture;
    std::unique_ptr<engine::Sprite> m_loadingSprite;
    std::unique_ptr<engine::Material> m_rotationMat;
};

} // namespace Corvane::Asset
