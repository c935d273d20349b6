// Lua registration of the remote texture component.
#include "network/material_remote_texture_asset_assignment.h"

#include "engine_lua/engine_lifetime.h"

#include "engine/game_object.h"
#include "engine/render/renderer.h"

#include <stdexcept>

namespace Corvane {

// Lets Lua add the remote texture component to a game object that has a renderer, and exposes its
// two settings. Property only stores a name, while assigning TextureRemotePath starts a download.
// The name is read when the download ends, so it has to be set by then; setting it later does not
// apply a texture that has already arrived.
void RegisterMaterialRemoteTextureAssetAssignment(interop::State& lua)
{
    using Asset::MaterialRemoteTextureAssetAssignment;

    interop::Class<MaterialRemoteTextureAssetAssignment, engine::Component>(
        lua, "Corvane.Asset.MaterialRemoteTextureAssetAssignment",
        "puts a texture from a web server into its renderer's own material")
        .Factory([](engine::GameObject& object) {
                     // Awake would merely log an error and leave the component without a material,
                     // so the script gets an exception instead. The check comes before
                     // AddComponent, and a refused object is left unchanged.
                     if (object.GetComponent<engine::Renderer>() == nullptr)
                         throw std::invalid_argument("MaterialRemoteTextureAssetAssignment needs a renderer on the object.");
                     return object.AddComponent<MaterialRemoteTextureAssetAssignment>();
                 },
                 "c = Corvane.Asset.MaterialRemoteTextureAssetAssignment(go): adds one to the Engine.GameObject, which "
                 "must have a renderer (raises otherwise); it works on the renderer's own copy of its material")
        .Property("Property", &MaterialRemoteTextureAssetAssignment::GetProperty,
                  &MaterialRemoteTextureAssetAssignment::SetProperty,
                  "c.Property: the material's texture property to fill, e.g. \"_MainTex\"; \"\" downloads but sets "
                  "nothing")
        .Property("TextureRemotePath", &MaterialRemoteTextureAssetAssignment::TextureRemotePath,
                  &MaterialRemoteTextureAssetAssignment::SetTextureRemotePath,
                  "c.TextureRemotePath: the texture's URL; a new one (not nil or \"\") gives up a download in flight, "
                  "destroys the texture downloaded before and fetches this one (no cache); a failure, also an abort by "
                  "disabling the component, logs \"Remote image request error : ...\"; the same URL does nothing");
}

} // namespace Corvane
