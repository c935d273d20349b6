// Render target identifiers and their names in the record.
#include "engine/render/render_target.h"

#include "engine/assets/material.h"
#include "engine/assets/texture.h"

#include <fmt/format.h>

namespace engine {

// Builds target identifiers of each kind and turns them into text. The factories leave fields that
// a kind does not use at their defaults, property id -1 and object id 0, because equality compares
// both ids whatever the kind is.
RenderTargetIdentifier RenderTargetIdentifier::CameraTarget(std::int64_t cameraId)
{
    return {RenderTargetKind::CameraTarget, -1, cameraId, {}};
}

RenderTargetIdentifier RenderTargetIdentifier::Temporary(int propertyId)
{
    return {RenderTargetKind::Temporary, propertyId, 0, {}};
}

RenderTargetIdentifier RenderTargetIdentifier::Of(const Texture* texture)
{
    // A null texture gives the default identifier, whose kind is None and whose text is "none".
    if (!texture)
        return {};
    // The handle is to a const-free texture: targets are written to.
    return {RenderTargetKind::Texture, -1, texture->GetInstanceID(), Ref<Texture>(const_cast<Texture*>(texture))};
}

std::string RenderTargetIdentifier::ToString() const
{
    switch (kind) {
    case RenderTargetKind::CameraTarget:
        return fmt::format("camera {0}", objectId);
    case RenderTargetKind::Temporary:
        return "temporary " + Shader::PropertyName(propertyId);
    case RenderTargetKind::Texture:
        return fmt::format("texture {0}", objectId);
    // None leaves the switch and shares the final return with any value outside the enum.
    case RenderTargetKind::None:
        break;
    }
    return "none";
}

} // namespace engine
