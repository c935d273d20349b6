// Lua registration of the attachment points of a model.
#include "core/slot_provider.h"

#include "engine_lua/engine_lifetime.h"

namespace Corvane {

// Binds the slot lookup for Lua as a class derived from the engine's component.
void RegisterSlotProvider(interop::State& lua)
{
    using Common::SlotProvider;

    // Only GetSlot is bound, so through this class a script can look slots up but not replace the
    // list.
    interop::Class<SlotProvider, engine::Component>(lua, "Corvane.Common.SlotProvider",
                                                    "the named attachment points of a model")
        .Method("GetSlot", &SlotProvider::GetSlot,
                "bone = provider:GetSlot(name): the transform of the first slot named exactly name; nil when there is "
                "none or its bone is destroyed");
}

} // namespace Corvane
