// Lua registration of the sprite components.
#include "asset/sprite_asset_assignment.h"

#include "engine_lua/engine_lifetime.h"

namespace Corvane {

// Makes the sprite components known to Lua under their Corvane.Asset names. The base assignment
// carries the whole scripted surface: two properties bound to getter and setter pairs, and the
// Apply method. Scripts therefore run the same C++ setters as native code, including the load that
// a new key starts. The two display classes name that base.
void RegisterSpriteAssetAssignment(interop::State& lua)
{
    using Asset::ImageSpriteAssetAssignment;
    using Asset::RendererSpriteAssetAssignment;
    using Asset::SpriteAssetAssignment;

    interop::Class<SpriteAssetAssignment, engine::Behaviour>(lua, "Corvane.Asset.SpriteAssetAssignment",
                                                             "shows the sprite of a key on its object")
        .Property("SpritePath", &SpriteAssetAssignment::SpritePath, &SpriteAssetAssignment::SetSpritePath,
                  "assignment.SpritePath: the sprite's key (nil at first); a new key hides the display, lets go of "
                  "the sprite held and loads the new one, then shows it; nil, \"\" or a failed load (error logged) "
                  "show it empty; the same key again does nothing")
        .Property("Sync", &SpriteAssetAssignment::Sync, &SpriteAssetAssignment::SetSync,
                  "assignment.Sync: true loads a new key at once, false (the default) in a later frame")
        .Method("Apply", &SpriteAssetAssignment::Apply,
                "assignment:Apply(sprite): shows the display with that Engine.Sprite; nil shows it empty");
    // Neither display class registers a member of its own; they differ only in where the sprite is
    // shown, so a member meant for both belongs in the base registration above.
    interop::Class<ImageSpriteAssetAssignment, SpriteAssetAssignment>(
        lua, "Corvane.Asset.ImageSpriteAssetAssignment", "a sprite assignment showing in the UI image on its object");
    interop::Class<RendererSpriteAssetAssignment, SpriteAssetAssignment>(
        lua, "Corvane.Asset.RendererSpriteAssetAssignment",
        "a sprite assignment showing in the sprite renderer on its object");
}

} // namespace Corvane
