// Lua registration of the attachment points of a model.
#include "core/slot_provider.h"

#include "engine_lua/engine_lifetime.h"

namespace Corvane {

void RegisterSlotProvider(interop::State& lua)
{
    using Common::SlotProvider;

    interop::Class<SlotProvider, engine::Component>(lua, "Corvane.Common.SlotProvider",
                                                    "the named attachment points of a model")
        .Method("GetSlot", &SlotProvider::GetSlot, "provider:GetSlot(name): the bone's transform, or nil");
}

} // namespace Corvane
