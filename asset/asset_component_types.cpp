// The component types that game folders may name: the asset layer's own, and the attachment points of models.
#include "asset/asset_component_types.h"

#include "asset/asset_service_managed_go.h"
#include "asset/auto_recycle.h"
#include "asset/icon_asset_assignment.h"
#include "asset/sprite_asset_assignment.h"

#include "core/slot_provider.h"

#include "engine/documents/type_registry.h"

namespace Corvane::Asset {

void RegisterAssetComponentTypes()
{
    using engine::ComponentTypes;
    ComponentTypes::Register<PoolCacheGO>("PoolCacheGO");
    ComponentTypes::Register<DirectDestroyGO>("DirectDestroyGO");
    ComponentTypes::Register<AutoRecycle>("AutoRecycle");
    ComponentTypes::Register<ImageSpriteAssetAssignment>("ImageSpriteAssetAssignment");
    ComponentTypes::Register<RendererSpriteAssetAssignment>("RendererSpriteAssetAssignment");
    ComponentTypes::Register<IconAssetAssignment>("IconAssetAssignment");
    Common::SlotProvider::RegisterType();
}

} // namespace Corvane::Asset
