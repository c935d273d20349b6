// The icon display: requesting, holding and releasing its element, and the loading look in between.
#include "asset/icon_asset_assignment.h"

#include "asset/sprite_asset_service.h"

#include "engine/game_object.h"

namespace Corvane::Asset {

// Shows one icon at a time: Refresh drops the old packer element, puts the image into its loading
// look, requests the new element and waits for its event, and OnSpriteLoaded then puts the sprite
// into the image. The element held and its subscription token belong together, so Unsubscribe has
// to run before ReleaseElement clears the element. Waking, a new path and destruction all go
// through Refresh.
IconAssetAssignment::IconAssetAssignment() = default;

IconAssetAssignment::~IconAssetAssignment()
{
    // Without a wake there is no OnDestroy: an element held is still given back.
    Unsubscribe();
    ReleaseElement();
}

engine::Image* IconAssetAssignment::FindImage()
{
    if (!m_img)
        m_img = GetGameObject()->GetComponent<engine::Image>();
    return m_img.Get();
}

// Calls Refresh directly, since SetIconPath would find the path unchanged and do nothing. Refresh
// takes its argument by value, so m_iconPath itself can be passed.
void IconAssetAssignment::Awake()
{
    if (m_iconPath.empty()) {
        if (engine::Image* image = FindImage())
            image->SetEnabled(false);
        return;
    }
    Refresh(m_iconPath);
}

void IconAssetAssignment::OnDestroy() { SetIconPath(std::nullopt); }

void IconAssetAssignment::SetIconPath(std::optional<std::string> path)
{
    // Null (nil from Lua, or a bound value that is null) clears the icon as an empty path does.
    std::string value = std::move(path).value_or(std::string());
    if (value != m_iconPath)
        Refresh(std::move(value));
}

void IconAssetAssignment::Unsubscribe()
{
    // Token 0 stands for no subscription, which makes repeated calls harmless.
    if (m_element && m_loadedToken != 0)
        m_element->OnSpriteLoaded.Remove(m_loadedToken);
    m_loadedToken = 0;
}

void IconAssetAssignment::ReleaseElement()
{
    if (m_element) {
        m_element->Release();
        m_element.reset();
    }
}

void IconAssetAssignment::Refresh(std::string iconPath)
{
    Unsubscribe();
    m_iconPath = std::move(iconPath);
    engine::Image* image = FindImage();
    if (m_iconPath.empty()) {
        // The image lets go of the sprite before the element is released, because releasing an
        // independent icon destroys its sprite.
        if (image != nullptr)
            image->SetSprite(nullptr);
        ReleaseElement();
        if (image != nullptr)
            image->SetEnabled(false);
        return;
    }
    ReleaseElement();
    SpriteAssetService* service = SpriteAssetService::Get();
    if (image != nullptr) {
        image->SetEnabled(true);
        if (service != nullptr)
            service->ApplyLoadingFx(image);
    }
    m_element = service ? service->RequestIcon(m_iconPath) : nullptr;
    if (!m_element)
        return;
    m_element->Acquire();
    // The callback can outlive this component, so it holds a Ref and checks it rather than
    // capturing a bare pointer.
    engine::Ref<IconAssetAssignment> self(this);
    m_loadedToken = m_element->OnSpriteLoaded.Add([self](PackedSprite::SpriteElement& element) {
        if (IconAssetAssignment* display = self.Get())
            display->OnSpriteLoaded(element);
    });
}

void IconAssetAssignment::OnSpriteLoaded(PackedSprite::SpriteElement& element)
{
    Unsubscribe();
    engine::Image* image = FindImage();
    if (image == nullptr)
        return;
    SpriteAssetService::ClearLoadingFx(image);
    // The sprite is null here for an independent icon whose read failed; a cell always brings its
    // sprite, blank after a failed read.
    image->SetSprite(element.Sprite());
}

void IconAssetAssignment::Reflect(engine::FieldList<IconAssetAssignment>& fields)
{
    fields.Add("iconPath", &IconAssetAssignment::m_iconPath);
}

} // namespace Corvane::Asset
