// SpriteRenderer: a renderer that shows a sprite in the world.
#pragma once

#include "engine/documents/field_list.h"
#include "engine/assets/sprite.h"
#include "engine/math.h"
#include "engine/render/renderer.h"

namespace engine {

class SpriteRenderer final : public Renderer {
public:
    SpriteRenderer();
    ~SpriteRenderer() override;

    Sprite* GetSprite() const { return m_sprite.Get(); }
    void SetSprite(Sprite* sprite) { m_sprite = Ref<Sprite>(sprite); }
    const Color& GetColor() const { return m_color; }
    void SetColor(const Color& color) { m_color = color; }

    // The Renderer fields and "sprite", "color". Registered as "SpriteRenderer".
    static void Reflect(FieldList<SpriteRenderer>& fields);

private:
    Ref<Sprite> m_sprite;
    Color m_color = Color::White();
};

} // namespace engine
