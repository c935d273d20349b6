// Pointer event records and the camera of a hit.
#include "engine/events/pointer_event_data.h"

#include "engine/events/raycaster.h"

namespace engine {

Camera* RaycastResult::GetEventCamera() const
{
    const Raycaster* raycaster = module.Get();
    return raycaster ? raycaster->GetEventCamera() : nullptr;
}

PointerEventData::PointerEventData(int pointerId) : Object("PointerEventData"), m_pointerId(pointerId) {}

PointerEventData::~PointerEventData() = default;

} // namespace engine
