// Display components that show a sprite named by a key: hidden while it loads, shown with it once it is there.
#pragma once

#include "engine/documents/field_list.h"
#include "engine/assets/sprite.h"
#include "engine/behaviour.h"
#include "engine/object.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/image.h"

#include <memory>
#include <optional>
#include <string>

namespace Corvane::Asset {

class SpriteLoadingHandle;

class SpriteAssetAssignment : public engine::Behaviour {
public:
    ~SpriteAssetAssignment() override;

    // A new key (null and empty differ) hides the display, gives up the sprite held and loads the new one; the same
    // key again does nothing. Nothing loads when the component wakes.
    const std::optional<std::string>& SpritePath() const { return m_spritePath; }
    void SetSpritePath(std::optional<std::string> key);
    // Load blocking (true) or asynchronously (false).
    bool Sync() const { return m_sync; }
    void SetSync(bool sync) { m_sync = sync; }

    // Shows the display with the sprite (null: shown empty).
    virtual void Apply(engine::Sprite* sprite);

    const std::shared_ptr<SpriteLoadingHandle>& LoadingHandle() const { return m_loadingHandle; }

    // "sync".
    static void Reflect(engine::FieldList<SpriteAssetAssignment>& fields);

protected:
    SpriteAssetAssignment();

    // Hide and show the display.
    virtual void PreLoad() = 0;
    virtual void PostLoad() = 0;

    void OnDestroy() override;

private:
    void ApplyNewKey(std::optional<std::string> key);
    void GiveUpLoading();

    bool m_sync = false;
    std::optional<std::string> m_spritePath;
    std::shared_ptr<SpriteLoadingHandle> m_loadingHandle;
};

// Shows the sprite in the UI image on the same object.
class ImageSpriteAssetAssignment final : public SpriteAssetAssignment {
public:
    ImageSpriteAssetAssignment();
    ~ImageSpriteAssetAssignment() override;
    void Apply(engine::Sprite* sprite) override;
    // "sync". Registered as "ImageSpriteAssetAssignment".
    static void Reflect(engine::FieldList<ImageSpriteAssetAssignment>& fields);

protected:
    void PreLoad() override;
    void PostLoad() override;

private:
    // Found on first use, and again when it was destroyed.
    engine::Image* FindImage();

    engine::Ref<engine::Image> m_image;
};

// Shows the sprite in the sprite renderer on the same object.
class RendererSpriteAssetAssignment final : public SpriteAssetAssignment {
public:
    RendererSpriteAssetAssignment();
    ~RendererSpriteAssetAssignment() override;
    void Apply(engine::Sprite* sprite) override;
    // "sync". Registered as "RendererSpriteAssetAssignment".
    static void Reflect(engine::FieldList<RendererSpriteAssetAssignment>& fields);

protected:
    void Awake() override;
    void PreLoad() override;
    void PostLoad() override;

private:
    engine::Ref<engine::SpriteRenderer> m_renderer;
};

} // namespace Corvane::Asset
