// Lua registration of the icon component.
#include "asset/icon_asset_assignment.h"

#include "engine_lua/engine_lifetime.h"

namespace Corvane {

// Exposes the icon component to Lua with a single read-write property. Assigning it runs
// SetIconPath, so a script gets the same release, request and loading look as C++ code, and
// assigning the path already shown starts nothing.
void RegisterIconAssetAssignment(interop::State& lua)
{
    using Asset::IconAssetAssignment;

    interop::Class<IconAssetAssignment, engine::Behaviour>(lua, "Corvane.Asset.IconAssetAssignment",
                                                           "shows a packed icon in the UI image on its object")
        .Property("IconPath", &IconAssetAssignment::IconPath, &IconAssetAssignment::SetIconPath,
                  "icon.IconPath: the icon file below UI/Icon/, its first folder the icon's edge in pixels "
                  "(\"64/sword.png\"); the image shows a loading look until the icon is read; nil or \"\" hides the "
                  "image; a first folder that is no number logs an error and keeps the loading look");
}

} // namespace Corvane
