// The networking components that game folders may name.
#include "network/network_component_types.h"

#include "network/image_remote_sprite_asset_assignment.h"
#include "network/material_remote_texture_asset_assignment.h"

#include "engine/documents/type_registry.h"

namespace Corvane::Network {

// Ties two component classes of the Asset namespace to the plain strings documents use for them;
// renaming a class is harmless, but changing a string breaks documents that contain it.
void RegisterNetworkComponentTypes()
{
    engine::ComponentTypes::Register<Asset::ImageRemoteSpriteAssetAssignment>("ImageRemoteSpriteAssetAssignment");
    engine::ComponentTypes::Register<Asset::MaterialRemoteTextureAssetAssignment>(
        "MaterialRemoteTextureAssetAssignment");
}

} // namespace Corvane::Network
