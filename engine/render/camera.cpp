// Cameras: the live list in render order, the main camera, and the view volume's planes.
#include "engine/render/camera.h"

#include "engine/render/frame_renderer.h"
#include "engine/screen.h"
#include "engine/transform.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Main thread only: cameras join when enabled and leave when disabled (destroying disables).
std::vector<Camera*>& LiveCameras()
{
    static std::vector<Camera*> cameras;
    return cameras;
}

} // namespace

Plane::Plane(const Vector3& inNormal, const Vector3& point)
    : normal(inNormal.Normalized()), distance(-Vector3::Dot(normal, point))
{
}

Camera::Camera() = default;

Camera::~Camera() = default;

bool Camera::SeesLayer(int layer) const
{
    if (layer < 0 || layer > 31)
        return false;
    return (static_cast<std::uint32_t>(m_cullingMask) >> layer) & 1u;
}

int Camera::GetPixelWidth() const
{
    const RenderTexture* target = m_targetTexture.Get();
    return target ? target->GetWidth() : Screen::GetWidth();
}

int Camera::GetPixelHeight() const
{
    const RenderTexture* target = m_targetTexture.Get();
    return target ? target->GetHeight() : Screen::GetHeight();
}

float Camera::GetTargetAspect() const
{
    const int width = GetPixelWidth();
    const int height = GetPixelHeight();
    return width > 0 && height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
}

std::array<Plane, 6> Camera::CalculateFrustumPlanes() const
{
    const Transform* transform = GetTransform();
    const Vector3 position = transform->GetPosition();
    const Vector3 right = transform->TransformDirection(Vector3(1, 0, 0));
    const Vector3 up = transform->TransformDirection(Vector3(0, 1, 0));
    const Vector3 forward = transform->TransformDirection(Vector3(0, 0, 1));
    const float halfHeight = m_orthographic ? m_orthographicSize : std::tan(glm::radians(m_fieldOfView) * 0.5f);
    const float halfWidth = halfHeight * GetTargetAspect();
    const Plane nearPlane(forward, position + forward * m_nearClipPlane);
    const Plane farPlane(forward * -1.0f, position + forward * m_farClipPlane);
    if (m_orthographic) {
        return {Plane(right, position - right * halfWidth), Plane(right * -1.0f, position + right * halfWidth),
                Plane(up, position - up * halfHeight), Plane(up * -1.0f, position + up * halfHeight), nearPlane,
                farPlane};
    }
    // Each side plane holds the eye and one edge of the view at distance 1; its normal leans inwards.
    const Vector3 leftEdge = forward - right * halfWidth;
    const Vector3 rightEdge = forward + right * halfWidth;
    const Vector3 bottomEdge = forward - up * halfHeight;
    const Vector3 topEdge = forward + up * halfHeight;
    return {Plane(Vector3::Cross(up, leftEdge), position), Plane(Vector3::Cross(up, rightEdge) * -1.0f, position),
            Plane(Vector3::Cross(right, bottomEdge) * -1.0f, position), Plane(Vector3::Cross(right, topEdge), position),
            nearPlane, farPlane};
}

Camera* Camera::Main()
{
    for (Camera* camera : AllCameras()) {
        if (camera->m_main)
            return camera;
    }
    return nullptr;
}

std::vector<Camera*> Camera::AllCameras()
{
    // A destroyed camera reads as gone at once; it leaves the list at its teardown.
    std::vector<Camera*> cameras;
    for (Camera* camera : LiveCameras()) {
        if (!camera->IsDestroyed() && camera->IsActiveAndEnabled())
            cameras.push_back(camera);
    }
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) {
        if (a->m_depth != b->m_depth)
            return a->m_depth < b->m_depth;
        return a->GetInstanceID() < b->GetInstanceID();
    });
    return cameras;
}

void Camera::OnEnable()
{
    detail::InstallFrameRenderer();
    LiveCameras().push_back(this);
}

void Camera::OnDisable() { std::erase(LiveCameras(), this); }

void Camera::Reflect(FieldList<Camera>& fields)
{
    fields.Add("orthographic", &Camera::m_orthographic)
        .Add("orthographicSize", &Camera::m_orthographicSize)
        .Add("fieldOfView", &Camera::m_fieldOfView)
        .Add("nearClipPlane", &Camera::m_nearClipPlane)
        .Add("farClipPlane", &Camera::m_farClipPlane)
        .Add("depth", &Camera::m_depth)
        .Add("cullingMask", &Camera::m_cullingMask)
        .Add("cameraType", &Camera::m_cameraType)
        .Add("targetTexture", &Camera::m_targetTexture)
        .Add("main", &Camera::m_main);
}

bool TestPlanesAABB(const std::array<Plane, 6>& planes, const Bounds& bounds)
{
    for (const Plane& plane : planes) {
        // The box corner furthest along the plane's normal decides.
        const Vector3 reach(std::abs(plane.normal.x) * bounds.extents.x, std::abs(plane.normal.y) * bounds.extents.y,
                            std::abs(plane.normal.z) * bounds.extents.z);
        if (plane.GetDistanceToPoint(bounds.center) + reach.x + reach.y + reach.z < 0.0f)
            return false;
    }
    return true;
}

} // namespace engine
