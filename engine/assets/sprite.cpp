// Sprites over texture rectangles, and atlases of them.
#include "engine/assets/sprite.h"

#include "engine/log.h"

#include <fmt/format.h>

namespace engine {

// Sprites are made only after their rectangle has been checked against the texture, and an atlas
// finds them again by name. Create is the sole caller of the private constructor, which reads the
// texture's name and so depends on the null check made first. Both types refer to their targets
// through Ref, so readers must expect null once a target is destroyed.
std::unique_ptr<Sprite> Sprite::Create(Texture2D* texture, const Rect& rect, const Vector2& pivot,
                                       float pixelsPerUnit)
{
    if (!texture || texture->IsDestroyed()) {
        Log::Error("Sprite::Create: the texture is missing.");
        return nullptr;
    }
    // Touching the border is allowed: on a texture 64 wide, x 32 with width 32 passes and width 33
    // fails.
    const bool inside = rect.width >= 0.0f && rect.height >= 0.0f && rect.x >= 0.0f && rect.y >= 0.0f &&
                        rect.XMax() <= static_cast<float>(texture->GetWidth()) &&
                        rect.YMax() <= static_cast<float>(texture->GetHeight());
    if (!inside) {
        Log::Error(fmt::format("Sprite::Create: the rectangle ({0}, {1}, {2}, {3}) lies outside the {4} x {5} "
                               "texture '{6}'.",
                               rect.x, rect.y, rect.width, rect.height, texture->GetWidth(), texture->GetHeight(),
                               texture->GetName()));
        return nullptr;
    }
    return std::unique_ptr<Sprite>(new Sprite(texture, rect, pivot, pixelsPerUnit > 0.0f ? pixelsPerUnit : 100.0f));
}

Sprite::Sprite(Texture2D* texture, const Rect& rect, const Vector2& pivot, float pixelsPerUnit)
    : Object(texture->GetName()), m_texture(texture), m_rect(rect), m_pivot(pivot), m_pixelsPerUnit(pixelsPerUnit)
{
}

Sprite::~Sprite() = default;

SpriteAtlas::SpriteAtlas() : Object(std::string()) {}

SpriteAtlas::~SpriteAtlas() = default;

Sprite* SpriteAtlas::GetSprite(std::string_view name) const
{
    // Destroyed entries are skipped, and of two sprites sharing a name the earlier in the list
    // wins.
    for (const Ref<Sprite>& sprite : m_sprites) {
        if (Sprite* live = sprite.Get(); live && live->GetName() == name)
            return live;
    }
    return nullptr;
}

void SpriteAtlas::Reflect(FieldList<SpriteAtlas>& fields) { fields.Add("sprites", &SpriteAtlas::m_sprites); }

} // namespace engine
