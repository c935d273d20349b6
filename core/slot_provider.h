// Names the attachment points of a model, so scripts can find a bone by a stable name.
#pragma once

#include "engine/component.h"
#include "engine/object.h"
#include "engine/transform.h"

#include <string>
#include <string_view>
#include <vector>

namespace Corvane::Common {

class SlotProvider : public engine::Component {
public:
    struct Slot {
        std::string SlotName;
        engine::Ref<engine::Transform> Bone;
    };

    // Filled from the model's editor data.
    void SetSlots(std::vector<Slot> slots) { _slots = std::move(slots); }

    // The bone of the first slot named exactly `slotName`; null when none is (or when that bone is gone).
    engine::Transform* GetSlot(std::string_view slotName) const;

private:
    std::vector<Slot> _slots;
};

} // namespace Corvane::Common
