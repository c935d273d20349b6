// Lua registration of the icon component.
#include "asset/icon_asset_assignment.h"

#include "engine_lua/engine_lifetime.h"

namespace Corvane {

void RegisterIconAssetAssignment(interop::State& lua)
{
    using Asset::IconAssetAssignment;

    interop::Class<IconAssetAssignment, engine::Component>(lua, "Corvane.Asset.IconAssetAssignment",
                                                           "shows a packed icon on its UI image")
        .Property("IconPath", &IconAssetAssignment::IconPath, &IconAssetAssignment::SetIconPath,
                  "icon.IconPath: the icon's file path; nil clears it");
}

} // namespace Corvane
