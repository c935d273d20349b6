// Screen points against UI rectangles: the conversions that hit-testing, drags and link lookups use.
#pragma once

#include "engine/math.h"
#include "engine/rect_transform.h"

namespace engine {

class Camera;
class GameObject;

// Without a camera (screen-space overlay) a screen point is the world point (x, y) and the rectangle's plane is met
// straight along z; with one, along the camera's ray through the point, in front of the camera only.
class RectTransformUtility {
public:
    static Ray ScreenPointToRay(const Camera* camera, const Vector2& screenPoint);
    // Where the ray through the screen point meets the rectangle's plane, in world space; false when it does not
    // (parallel, or behind the camera).
    static bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, const Vector2& screenPoint,
                                                   const Camera* camera, Vector3& worldPoint);
    // The same in the rectangle's local space (the pivot at the origin).
    static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, const Vector2& screenPoint,
                                                   const Camera* camera, Vector2& localPoint);
    static bool RectangleContainsScreenPoint(const RectTransform& rect, const Vector2& screenPoint,
                                             const Camera* camera);
    static Vector2 WorldToScreenPoint(const Camera* camera, const Vector3& worldPoint);
    // The centre of a UI object's rectangle on screen, seen through its canvas's event camera (the canvases placed
    // first); false for an object without a RectTransform.
    static bool ScreenCenterOf(const GameObject& object, Vector2& center);
};

} // namespace engine
