// Lookup of a model's attachment points by name.
#include "core/slot_provider.h"

#include <algorithm>

namespace Corvane::Common {

engine::Transform* SlotProvider::GetSlot(std::string_view slotName) const
{
    const auto found =
        std::find_if(_slots.begin(), _slots.end(), [slotName](const Slot& slot) { return slot.SlotName == slotName; });
    return found == _slots.end() ? nullptr : found->Bone.Get();
}

} // namespace Corvane::Common
