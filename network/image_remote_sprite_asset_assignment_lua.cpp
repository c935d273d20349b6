// Lua registration of the remote sprite component.
#include "network/image_remote_sprite_asset_assignment.h"

#include "engine_lua/engine_lifetime.h"

#include "engine/game_object.h"

namespace Corvane {

// Lets Lua add the remote sprite component to a game object and set its URL. It registers a
// factory instead of a constructor, since the component works on the object it sits on. Assigning
// SpriteRemotePath goes through SetSpriteRemotePath, so the assignment itself starts the download.
void RegisterImageRemoteSpriteAssetAssignment(interop::State& lua)
{
    using Asset::ImageRemoteSpriteAssetAssignment;

    interop::Class<ImageRemoteSpriteAssetAssignment, engine::Component>(
        lua, "Corvane.Asset.ImageRemoteSpriteAssetAssignment", "shows an image from a web server in a UI image")
        .Factory([](engine::GameObject& object) {
                     // The component needs a UI image beside it.
                     object.GetOrAddComponent<engine::Image>();
                     // Added after the image, because Awake looks the image up just once and takes
                     // its sprite as the default.
                     return object.AddComponent<ImageRemoteSpriteAssetAssignment>();
                 },
                 "c = Corvane.Asset.ImageRemoteSpriteAssetAssignment(go): adds one to the Engine.GameObject (and a UI "
                 "image when it has none); the image's sprite then is the default one")
        .Property("SpriteRemotePath", &ImageRemoteSpriteAssetAssignment::SpriteRemotePath,
                  &ImageRemoteSpriteAssetAssignment::SetSpriteRemotePath,
                  "c.SpriteRemotePath: the image's URL (nil at first); a new one is downloaded through the remote file "
                  "cache and shown, pivot at the lower-left corner, unless the URL changed again meanwhile; nil, \"\" "
                  "or a failed download show the default sprite; the same URL does nothing");
}

} // namespace Corvane
