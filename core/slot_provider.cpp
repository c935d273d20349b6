// Lookup of a model's attachment points by name.
#include "core/slot_provider.h"

#include "engine/documents/type_registry.h"

#include <algorithm>

namespace Corvane::Common {

// Scans the slots in order for a name, and describes the class and its fields to the engine's
// document types. The first match decides: if its bone is gone, a later slot of the same name is
// not tried.
engine::Transform* SlotProvider::GetSlot(const std::string& slotName) const
{
    const auto found =
        std::find_if(_slots.begin(), _slots.end(), [slotName](const Slot& slot) { return slot.SlotName == slotName; });
    return found == _slots.end() ? nullptr : found->Bone.Get();
}

void SlotProvider::Slot::Reflect(engine::FieldList<Slot>& fields)
{
    fields.Add("slotName", &Slot::SlotName).Add("bone", &Slot::Bone);
}

void SlotProvider::Reflect(engine::FieldList<SlotProvider>& fields) { fields.Add("slots", &SlotProvider::_slots); }

void SlotProvider::RegisterType() { engine::ComponentTypes::Register<SlotProvider>("SlotProvider"); }

} // namespace Corvane::Common
