// Names the attachment points of a model, so scripts can find a bone by a stable name.
#pragma once

#include "engine/documents/field_list.h"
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

        // "slotName", "bone" (a reference into the model's own document).
        static void Reflect(engine::FieldList<Slot>& fields);
    };

    // Filled from the model's editor data.
    void SetSlots(std::vector<Slot> slots) { _slots = std::move(slots); }

    // The bone of the first slot named exactly `slotName`; null when none is (or when that bone is gone).
    engine::Transform* GetSlot(const std::string& slotName) const;

    // "slots". Registered as "SlotProvider".
    static void Reflect(engine::FieldList<SlotProvider>& fields);
    // Registers the class with the engine's component types, so models name it; repeated calls do nothing.
    static void RegisterType();

private:
    std::vector<Slot> _slots;
};

} // namespace Corvane::Common
