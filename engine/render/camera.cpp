// Camera: screen points to rays and world points to screen points, for a camera without lens distortion.
#include "engine/render/camera.h"

#include "engine/screen.h"
#include "engine/transform.h"

#include <algorithm>
#include <cmath>

namespace engine {

Camera::Camera() = default;

Camera::~Camera() = default;

float Camera::GetAspect()
{
    const int width = Screen::GetWidth();
    const int height = Screen::GetHeight();
    return width > 0 && height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
}

Vector2 Camera::HalfExtent() const
{
    const float halfHeight =
        m_orthographic ? m_orthographicSize : std::tan(glm::radians(m_fieldOfView) * 0.5f);
    return Vector2(halfHeight * GetAspect(), halfHeight);
}

Ray Camera::ScreenPointToRay(const Vector2& screenPoint) const
{
    const Transform* transform = GetTransform();
    const Vector3 right = transform->TransformDirection(Vector3(1, 0, 0));
    const Vector3 up = transform->TransformDirection(Vector3(0, 1, 0));
    const Vector3 forward = transform->TransformDirection(Vector3(0, 0, 1));
    const float width = static_cast<float>(std::max(Screen::GetWidth(), 1));
    const float height = static_cast<float>(std::max(Screen::GetHeight(), 1));
    // -1..1 across the screen.
    const Vector2 view(screenPoint.x / width * 2.0f - 1.0f, screenPoint.y / height * 2.0f - 1.0f);
    const Vector2 half = HalfExtent();
    const Vector3 offset = right * (view.x * half.x) + up * (view.y * half.y);
    if (m_orthographic)
        return Ray(transform->GetPosition() + offset + forward * m_nearClipPlane, forward);
    const Vector3 direction = forward + offset;
    return Ray(transform->GetPosition() + direction * m_nearClipPlane, direction);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& worldPoint) const
{
    const Transform* transform = GetTransform();
    const Vector3 local = transform->InverseTransformDirection(worldPoint - transform->GetPosition());
    const Vector2 half = HalfExtent();
    // Perspective: the view extent grows with the distance; a point on the camera plane maps to infinity.
    const float scale = m_orthographic ? 1.0f : local.z;
    const Vector2 view(local.x / (half.x * scale), local.y / (half.y * scale));
    return Vector3((view.x + 1.0f) * 0.5f * static_cast<float>(Screen::GetWidth()),
                   (view.y + 1.0f) * 0.5f * static_cast<float>(Screen::GetHeight()), local.z);
}

void Camera::Reflect(FieldList<Camera>& fields)
{
    fields.Add("orthographic", &Camera::m_orthographic)
        .Add("orthographicSize", &Camera::m_orthographicSize)
        .Add("fieldOfView", &Camera::m_fieldOfView)
        .Add("nearClipPlane", &Camera::m_nearClipPlane)
        .Add("farClipPlane", &Camera::m_farClipPlane)
        .Add("depth", &Camera::m_depth);
}

} // namespace engine
