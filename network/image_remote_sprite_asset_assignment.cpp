// The remote sprite component: URL changes, the download's result checked against the current URL, and ownership of
// the downloaded sprite and texture.
#include "network/image_remote_sprite_asset_assignment.h"

#include "network/http_file_request.h"

#include "engine/game_object.h"

namespace Corvane::Asset {

// Shows a downloaded image in the UI image on the same object and falls back to the sprite noted
// in Awake. SetSpriteRemotePath stores the URL and starts the request; the answer reaches
// OnTexture, which checks it against the stored URL, builds a sprite and keeps both sprite and
// texture. ShowDefault and OnDestroy give the two up through ReleaseDownloaded.
ImageRemoteSpriteAssetAssignment::ImageRemoteSpriteAssetAssignment() = default;

ImageRemoteSpriteAssetAssignment::~ImageRemoteSpriteAssetAssignment() = default;

void ImageRemoteSpriteAssetAssignment::Awake()
{
    m_img = GetGameObject()->GetComponent<engine::Image>();
    if (engine::Image* image = m_img.Get())
        m_defaultSprite = image->GetSprite();
}

void ImageRemoteSpriteAssetAssignment::SetSpriteRemotePath(std::optional<std::string> value)
{
    if (value == m_spriteRemotePath)
        return;
    m_spriteRemotePath = std::move(value);
    if (!m_spriteRemotePath || m_spriteRemotePath->empty()) {
        ShowDefault();
        return;
    }
    const engine::Ref<ImageRemoteSpriteAssetAssignment> self(this);
    // The temporary request object may die at the end of this statement, because the running
    // routine holds everything it needs itself.
    Network::HttpClient::HttpFileRequest().RequestImage(
        m_spriteRemotePath, [self, url = *m_spriteRemotePath](std::shared_ptr<engine::Texture2D> texture) {
            // A component destroyed meanwhile takes nothing; the texture goes with the callback.
            if (ImageRemoteSpriteAssetAssignment* component = self.Get())
                component->OnTexture(url, std::move(texture));
        });
}

void ImageRemoteSpriteAssetAssignment::OnTexture(const std::string& url, std::shared_ptr<engine::Texture2D> texture)
{
    // The test below also covers a cleared path, since nullopt never equals a string, and it
    // stands before the failure check so that an outdated failure cannot bring back the default.
    engine::Image* image = m_img.Get();
    // An older download never replaces a newer URL's image.
    if (image == nullptr || m_spriteRemotePath != url)
        return;
    if (!texture) {
        ShowDefault();
        return;
    }
    const engine::Rect whole(0.0f, 0.0f, static_cast<float>(texture->GetWidth()),
                             static_cast<float>(texture->GetHeight()));
    std::unique_ptr<engine::Sprite> sprite = engine::Sprite::Create(texture.get(), whole, engine::Vector2(0.0f, 0.0f));
    if (!sprite) {
        ShowDefault();
        return;
    }
    // The image gets the new sprite before the old one is destroyed, so it never refers to a
    // destroyed sprite. The members are assigned last because ReleaseDownloaded empties them.
    image->SetSprite(sprite.get());
    ReleaseDownloaded();
    m_downloadedSprite = std::move(sprite);
    m_downloadedTexture = std::move(texture);
}

void ImageRemoteSpriteAssetAssignment::ShowDefault()
{
    if (engine::Image* image = m_img.Get())
        image->SetSprite(m_defaultSprite.Get());
    ReleaseDownloaded();
}

void ImageRemoteSpriteAssetAssignment::ReleaseDownloaded()
{
    // Both members are empty afterwards, so a repeated call does nothing.
    if (m_downloadedSprite)
        engine::Object::Destroy(m_downloadedSprite.get());
    if (m_downloadedTexture)
        engine::Object::Destroy(m_downloadedTexture.get());
    m_downloadedSprite.reset();
    m_downloadedTexture.reset();
}

void ImageRemoteSpriteAssetAssignment::OnDestroy() { ReleaseDownloaded(); }

} // namespace Corvane::Asset
