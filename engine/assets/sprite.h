// Sprite: a rectangle of a texture with a pivot; SpriteAtlas: a set of sprites found by name.
#pragma once

#include "engine/documents/field_list.h"
#include "engine/assets/texture.h"
#include "engine/math.h"
#include "engine/object.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Sprite final : public Object {
public:
    // `rect` in pixels of the texture (origin at its lower-left corner); `pivot` normalised within the rect, (0, 0)
    // its lower-left and (0.5, 0.5) its centre. Null (error logged) for a missing texture or a rect outside it. The
    // sprite does not keep the texture alive: it reads null once the texture is destroyed.
    static std::unique_ptr<Sprite> Create(Texture2D* texture, const Rect& rect, const Vector2& pivot,
                                          float pixelsPerUnit = 100.0f);
    ~Sprite() override;

    Texture2D* GetTexture() const { return m_texture.Get(); }
    const Rect& GetRect() const { return m_rect; }
    // Normalised, as given to Create.
    const Vector2& GetPivot() const { return m_pivot; }
    float GetPixelsPerUnit() const { return m_pixelsPerUnit; }

private:
    Sprite(Texture2D* texture, const Rect& rect, const Vector2& pivot, float pixelsPerUnit);

    Ref<Texture2D> m_texture;
    Rect m_rect;
    Vector2 m_pivot;
    float m_pixelsPerUnit = 100.0f;
};

// Documents: {"sprites": [{"guid": ...} or {"key": ...}, ...]}.
class SpriteAtlas final : public Object {
public:
    SpriteAtlas();
    ~SpriteAtlas() override;

    std::size_t GetSpriteCount() const { return m_sprites.size(); }
    // The first live sprite with this name, or null.
    Sprite* GetSprite(std::string_view name) const;
    void AddSprite(Sprite* sprite) { m_sprites.emplace_back(sprite); }

    static void Reflect(FieldList<SpriteAtlas>& fields);

private:
    std::vector<Ref<Sprite>> m_sprites;
};

} // namespace engine
