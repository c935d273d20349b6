// Sprite display components: key changes, the hide-and-show around a load, and giving the sprite up.
#include "asset/sprite_asset_assignment.h"

#include "asset/sprite_asset_service.h"

#include "engine/game_object.h"
#include "engine/log.h"

namespace Corvane::Asset {

// Drives a display from a sprite key. ApplyNewKey hides the display through PreLoad, gives up the
// old load and requests the new sprite; Apply then shows the display again with the result. The
// base class holds the key and the loading handle, while the two derived classes supply the image
// or renderer to act on.
SpriteAssetAssignment::SpriteAssetAssignment() = default;

SpriteAssetAssignment::~SpriteAssetAssignment()
{
    // A component that never woke gets no OnDestroy; its load and sprite are given up here instead.
    GiveUpLoading();
}

void SpriteAssetAssignment::SetSpritePath(std::optional<std::string> key)
{
    // Compares optionals, so going from null to empty counts as a change although both end up
    // showing no sprite.
    if (key != m_spritePath)
        ApplyNewKey(std::move(key));
}

// Calls no virtual method of this class, so the destructor can use it after the derived part is
// gone. Clearing the handle means one load is given up only once, even when OnDestroy ran before.
void SpriteAssetAssignment::GiveUpLoading()
{
    if (m_loadingHandle) {
        m_loadingHandle->GiveUp();
        m_loadingHandle.reset();
    }
}

void SpriteAssetAssignment::ApplyNewKey(std::optional<std::string> key)
{
    // Hiding comes first, so the display is not visible while the sprite it shows is given up.
    PreLoad();
    GiveUpLoading();
    m_spritePath = std::move(key);
    if (!m_spritePath || m_spritePath->empty()) {
        // Reaches the derived override, which shows the display again without a sprite.
        Apply(nullptr);
        return;
    }
    SpriteAssetService* service = SpriteAssetService::Get();
    if (service == nullptr)
        return;
    m_loadingHandle = service->RequestSprite(this, *m_spritePath, m_sync);
}

// The base has nowhere to put a sprite and only shows the display; the overrides call PostLoad
// themselves.
void SpriteAssetAssignment::Apply(engine::Sprite*) { PostLoad(); }

void SpriteAssetAssignment::OnDestroy()
{
    GiveUpLoading();
    if (m_spritePath && !m_spritePath->empty())
        m_spritePath.reset();
}

void SpriteAssetAssignment::Reflect(engine::FieldList<SpriteAssetAssignment>& fields)
{
    fields.Add("sync", &SpriteAssetAssignment::m_sync);
}

ImageSpriteAssetAssignment::ImageSpriteAssetAssignment() = default;
ImageSpriteAssetAssignment::~ImageSpriteAssetAssignment() = default;

engine::Image* ImageSpriteAssetAssignment::FindImage()
{
    if (!m_image)
        m_image = GetGameObject()->GetComponent<engine::Image>();
    return m_image.Get();
}

void ImageSpriteAssetAssignment::PreLoad()
{
    if (engine::Image* image = FindImage())
        image->SetEnabled(false);
}

void ImageSpriteAssetAssignment::PostLoad()
{
    if (engine::Image* image = FindImage())
        image->SetEnabled(true);
}

void ImageSpriteAssetAssignment::Apply(engine::Sprite* sprite)
{
    PostLoad();
    if (engine::Image* image = FindImage())
        image->SetSprite(sprite);
}

void ImageSpriteAssetAssignment::Reflect(engine::FieldList<ImageSpriteAssetAssignment>& fields)
{
    // Takes over "sync" from the base. The key is not among the fields, so code has to set it.
    fields.Include<SpriteAssetAssignment>();
}

RendererSpriteAssetAssignment::RendererSpriteAssetAssignment() = default;
RendererSpriteAssetAssignment::~RendererSpriteAssetAssignment() = default;

// Looked up once, unlike the image, so the renderer has to be on the object when this wakes. Until
// then the Ref is empty and the methods below skip it.
void RendererSpriteAssetAssignment::Awake() { m_renderer = GetGameObject()->GetComponent<engine::SpriteRenderer>(); }

void RendererSpriteAssetAssignment::PreLoad()
{
    if (engine::SpriteRenderer* renderer = m_renderer.Get())
        renderer->SetEnabled(false);
}

void RendererSpriteAssetAssignment::PostLoad()
{
    if (engine::SpriteRenderer* renderer = m_renderer.Get())
        renderer->SetEnabled(true);
}

void RendererSpriteAssetAssignment::Apply(engine::Sprite* sprite)
{
    PostLoad();
    if (engine::SpriteRenderer* renderer = m_renderer.Get())
        renderer->SetSprite(sprite);
}

void RendererSpriteAssetAssignment::Reflect(engine::FieldList<RendererSpriteAssetAssignment>& fields)
{
    fields.Include<SpriteAssetAssignment>();
}

} // namespace Corvane::Asset
