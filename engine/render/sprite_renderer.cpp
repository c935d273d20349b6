// SpriteRenderer: a sprite and a tint.
#include "engine/render/sprite_renderer.h"

namespace engine {

SpriteRenderer::SpriteRenderer() = default;

SpriteRenderer::~SpriteRenderer() = default;

void SpriteRenderer::Reflect(FieldList<SpriteRenderer>& fields)
{
    fields.Include<Renderer>().Add("sprite", &SpriteRenderer::m_sprite).Add("color", &SpriteRenderer::m_color);
}

} // namespace engine
