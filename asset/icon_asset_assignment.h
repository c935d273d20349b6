// IconAssetAssignment: shows a packed icon by path in the UI image on the same object, with a loading look while
// the icon file is read.
#pragma once

#include "asset/packed_sprite.h"

#include "engine/documents/field_list.h"
#include "engine/behaviour.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/ui/image.h"

#include <memory>
#include <optional>
#include <string>

namespace Corvane::Asset {

class IconAssetAssignment final : public engine::Behaviour {
public:
    IconAssetAssignment();
    ~IconAssetAssignment() override;

    const std::string& IconPath() const { return m_iconPath; }
    // A different path shows that icon (null or empty: none, image disabled); the same path does nothing.
    void SetIconPath(std::optional<std::string> path);

    const std::shared_ptr<PackedSprite::SpriteElement>& Element() const { return m_element; }

    // "iconPath". Registered as "IconAssetAssignment".
    static void Reflect(engine::FieldList<IconAssetAssignment>& fields);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Refresh(std::string iconPath);
    void Unsubscribe();
    void ReleaseElement();
    void OnSpriteLoaded(PackedSprite::SpriteElement& element);
    // Found on first use, and again when it was destroyed.
    engine::Image* FindImage();

    std::string m_iconPath;
    engine::Ref<engine::Image> m_img;
    std::shared_ptr<PackedSprite::SpriteElement> m_element;
    engine::CallbackToken m_loadedToken = 0;
};

} // namespace Corvane::Asset
