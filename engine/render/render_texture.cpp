// Render textures: a size and a depth buffer's bits.
#include "engine/render/render_texture.h"

#include <algorithm>

namespace engine {

RenderTexture::RenderTexture(int width, int height, int depth, std::string name)
    : Texture(std::move(name), std::max(width, 0), std::max(height, 0)), m_depth(depth)
{
}

RenderTexture::~RenderTexture() = default;

} // namespace engine
