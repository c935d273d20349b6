// Shows an image from a web server in the UI image on its object: the URL is downloaded through the remote file
// cache and shown as a sprite over the whole texture, pivot at its lower-left corner.
#pragma once

#include "engine/assets/sprite.h"
#include "engine/assets/texture.h"
#include "engine/behaviour.h"
#include "engine/object.h"
#include "engine/ui/image.h"

#include <memory>
#include <optional>
#include <string>

namespace Corvane::Asset {

class ImageRemoteSpriteAssetAssignment final : public engine::Behaviour {
public:
    ImageRemoteSpriteAssetAssignment();
    ~ImageRemoteSpriteAssetAssignment() override;

    const std::optional<std::string>& SpriteRemotePath() const { return m_spriteRemotePath; }
    // A new URL starts a download whose image replaces the shown one when it arrives, unless the URL has changed
    // again by then; nil or "" shows the image's sprite from when the component woke. The same URL does nothing.
    void SetSpriteRemotePath(std::optional<std::string> value);

    // The sprite made from the latest applied download, owned by the component; null when none is shown.
    engine::Sprite* DownloadedSprite() const { return m_downloadedSprite.get(); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnTexture(const std::string& url, std::shared_ptr<engine::Texture2D> texture);
    void ShowDefault();
    // Destroys the downloaded sprite and its texture.
    void ReleaseDownloaded();

    engine::Ref<engine::Image> m_img;
    std::optional<std::string> m_spriteRemotePath;
    engine::Ref<engine::Sprite> m_defaultSprite;
    std::unique_ptr<engine::Sprite> m_downloadedSprite;
    std::shared_ptr<engine::Texture2D> m_downloadedTexture;
};

} // namespace Corvane::Asset
