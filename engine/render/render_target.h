// What a render command reads or writes: the camera's own target, a temporary target by property id, a texture.
#pragma once

#include "engine/object.h"

#include <cstdint>
#include <string>

namespace engine {

class Texture;

enum class RenderTargetKind { None, CameraTarget, Temporary, Texture };

struct RenderTargetIdentifier {
    RenderTargetKind kind = RenderTargetKind::None;
    // Temporary: the shader property id that names it.
    int propertyId = -1;
    // CameraTarget: the camera's instance id; Texture: the texture's.
    std::int64_t objectId = 0;
    // Texture: the texture itself, for its size; null once it is gone.
    Ref<Texture> texture;

    static RenderTargetIdentifier CameraTarget(std::int64_t cameraId);
    static RenderTargetIdentifier Temporary(int propertyId);
    // None for null.
    static RenderTargetIdentifier Of(const Texture* texture);

    bool IsNone() const { return kind == RenderTargetKind::None; }
    // "none", "camera <id>", "temporary <property name>", "texture <id>".
    std::string ToString() const;

    friend bool operator==(const RenderTargetIdentifier& a, const RenderTargetIdentifier& b)
    {
        return a.kind == b.kind && a.propertyId == b.propertyId && a.objectId == b.objectId;
    }
};

// The description of a target: size, depth buffer bits, stencil format (0 none) and colour format.
struct RenderTextureDescriptor {
    int width = 0;
    int height = 0;
    int depthBufferBits = 0;
    int stencilFormat = 0;
    int colorFormat = 0;
    int msaaSamples = 1;

    friend bool operator==(const RenderTextureDescriptor&, const RenderTextureDescriptor&) = default;
};

} // namespace engine
