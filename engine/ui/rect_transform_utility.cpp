// Ray and plane: a screen point meets a rectangle where the point's ray crosses the rectangle's plane.
#include "engine/ui/rect_transform_utility.h"

#include "engine/game_object.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"

#include <cmath>

namespace engine {

// Turns a screen point into a ray, meets the rectangle's plane in world space, then carries that
// point into local space for the contains test. Each of these steps builds on the one before, and
// a miss travels up as false. A null camera selects the overlay mapping throughout, where screen
// and world x and y are equal. ScreenCenterOf goes the other way, from rectangle to screen.
Ray RectTransformUtility::ScreenPointToRay(const Camera* camera, const Vector2& screenPoint)
{
    if (camera)
        return camera->ScreenPointToRay(screenPoint);
    return Ray(Vector3(screenPoint.x, screenPoint.y, 0.0f), Vector3(0.0f, 0.0f, 1.0f));
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform& rect, const Vector2& screenPoint,
                                                              const Camera* camera, Vector3& worldPoint)
{
    const Ray ray = ScreenPointToRay(camera, screenPoint);
    const Vector3 planePoint = rect.GetPosition();
    const Vector3 normal = rect.GetRotation() * glm::vec3(0.0f, 0.0f, 1.0f);
    const float facing = Vector3::Dot(ray.direction, normal);
    // Near zero the ray runs along the plane, and the division below would give a huge or
    // undefined distance.
    if (std::abs(facing) < 1e-6f)
        return false;
    // For an overlay ray starting at z = 0 and an unrotated rectangle at z = 5 this is 5 / 1 = 5.
    const float distance = Vector3::Dot(planePoint - ray.origin, normal) / facing;
    // An overlay point has no camera to be behind.
    if (camera && distance < 0.0f)
        return false;
    worldPoint = ray.GetPoint(distance);
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect, const Vector2& screenPoint,
                                                              const Camera* camera, Vector2& localPoint)
{
    Vector3 world;
    // On a miss the caller's localPoint keeps its old value.
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world))
        return false;
    const Vector3 local = rect.InverseTransformPoint(world);
    localPoint = Vector2(local.x, local.y);
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, const Vector2& screenPoint,
                                                        const Camera* camera)
{
    Vector2 local;
    return ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local) && rect.GetRect().Contains(local);
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* camera, const Vector3& worldPoint)
{
    if (!camera)
        return Vector2(worldPoint.x, worldPoint.y);
    const Vector3 screen = camera->WorldToScreenPoint(worldPoint);
    return Vector2(screen.x, screen.y);
}

bool RectTransformUtility::ScreenCenterOf(const GameObject& object, Vector2& center)
{
    const auto* rect = dynamic_cast<const RectTransform*>(object.GetTransform());
    if (!rect)
        return false;
    // Runs before the rectangle, its transform and the camera are read, so the centre reflects the
    // current layout.
    Canvas::ForceUpdateCanvases();
    const Vector2 local = rect->GetRect().Center();
    Canvas* canvas = Canvas::FindCanvas(object);
    // An object under no canvas is treated like an overlay: its world x and y are returned as they
    // are.
    center = WorldToScreenPoint(canvas ? canvas->GetEventCamera() : nullptr,
                                rect->TransformPoint(Vector3(local.x, local.y, 0.0f)));
    return true;
}

} // namespace engine
