// Raycaster: the base of components that find what lies under a screen point (the canvas's GraphicRaycaster).
#pragma once

#include "engine/behaviour.h"
#include "engine/events/pointer_event_data.h"
#include "engine/math.h"

#include <vector>

namespace engine {

class Camera;

class Raycaster : public Behaviour {
public:
    ~Raycaster() override;

    // Appends the hits at the screen point, the topmost first; fills gameObject, distance, world position and
    // normal, screen position and depth (the event system fills the rest).
    virtual void Raycast(const Vector2& screenPosition, std::vector<RaycastResult>& results) = 0;
    // The camera through which screen points are seen; null for screen-space overlay.
    virtual Camera* GetEventCamera() const = 0;
    // Raycasters of a higher priority lie on top; among equal ones a later one in hierarchy order lies on top.
    virtual int GetSortOrderPriority() const = 0;

protected:
    Raycaster();
};

} // namespace engine
