// RenderTexture: a texture that cameras and blits render into; no pixels are kept.
#pragma once

#include "engine/assets/texture.h"

#include <string>

namespace engine {

class RenderTexture final : public Texture {
public:
    // A negative size counts as 0; depth is the depth buffer's bits (0, 16, 24 or 32).
    RenderTexture(int width, int height, int depth, std::string name = {});
    ~RenderTexture() override;

    int GetDepth() const { return m_depth; }

private:
    int m_depth = 0;
};

} // namespace engine
