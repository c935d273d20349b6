// Lua registration of the sprite components.
#include "asset/sprite_asset_assignment.h"

#include "engine_lua/engine_lifetime.h"

namespace Corvane {

void RegisterSpriteAssetAssignment(interop::State& lua)
{
    using Asset::ImageSpriteAssetAssignment;
    using Asset::RendererSpriteAssetAssignment;
    using Asset::SpriteAssetAssignment;

    interop::Class<SpriteAssetAssignment, engine::Component>(lua, "Corvane.Asset.SpriteAssetAssignment",
                                                             "shows the sprite of a key on its object")
        .Property("SpritePath", &SpriteAssetAssignment::SpritePath, &SpriteAssetAssignment::SetSpritePath,
                  "assignment.SpritePath: the sprite's key; nil clears it")
        .Property("Sync", &SpriteAssetAssignment::Sync, &SpriteAssetAssignment::SetSync,
                  "assignment.Sync: load blocking instead of in a later frame")
        .Method("Apply", &SpriteAssetAssignment::Apply,
                "assignment:Apply(sprite): shows the display with the sprite; nil shows it empty");
    interop::Class<ImageSpriteAssetAssignment, SpriteAssetAssignment>(
        lua, "Corvane.Asset.ImageSpriteAssetAssignment", "a sprite assignment for a UI image");
    interop::Class<RendererSpriteAssetAssignment, SpriteAssetAssignment>(
        lua, "Corvane.Asset.RendererSpriteAssetAssignment", "a sprite assignment for a sprite renderer");
}

} // namespace Corvane
