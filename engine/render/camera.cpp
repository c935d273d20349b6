// Cameras: screen points to rays and world points to screen points (no lens distortion), the live list in render
// order, the main camera, and the view volume's planes.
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
    // The list does not own its cameras, and its raw order is the order of enabling; AllCameras
    // filters and sorts a copy.
    static std::vector<Camera*> cameras;
    return cameras;
}

} // namespace

// The distance uses the already normalised member, which works because normal is declared before
// distance. Normal (0, 0, 2) through (0, 0, 3) becomes (0, 0, 1) with distance -3, so a point at z
// = 5 scores +2.
Plane::Plane(const Vector3& inNormal, const Vector3& point)
    : normal(inNormal.Normalized()), distance(-Vector3::Dot(normal, point))
{
}

Camera::Camera() = default;

Camera::~Camera() = default;

float Camera::GetAspect()
{
    // Takes the screen's size even when the camera has a target texture; GetTargetAspect is the
    // counterpart for the target.
    const int width = Screen::GetWidth();
    const int height = Screen::GetHeight();
    return width > 0 && height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
}

Vector2 Camera::HalfExtent() const
{
    // Perspective measures at distance 1, so a 60 degree field gives tan(30°), about 0.577.
    // Orthographic size 5 on a 1920 by 1080 screen gives about 8.89 by 5.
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
    // An empty screen counts as one pixel, which keeps the divisions below finite.
    const float width = static_cast<float>(std::max(Screen::GetWidth(), 1));
    const float height = static_cast<float>(std::max(Screen::GetHeight(), 1));
    // -1..1 across the screen.
    const Vector2 view(screenPoint.x / width * 2.0f - 1.0f, screenPoint.y / height * 2.0f - 1.0f);
    const Vector2 half = HalfExtent();
    const Vector3 offset = right * (view.x * half.x) + up * (view.y * half.y);
    if (m_orthographic)
        return Ray(transform->GetPosition() + offset + forward * m_nearClipPlane, forward);
    // Not normalised on purpose: the offset is perpendicular to forward, so the direction advances
    // exactly 1 along forward, and scaling it by the near distance lands on the near plane even
    // for points off the centre.
    const Vector3 direction = forward + offset;
    return Ray(transform->GetPosition() + direction * m_nearClipPlane, direction);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& worldPoint) const
{
    const Transform* transform = GetTransform();
    // Only the rotation is undone after subtracting the position, so the local z stays a
    // world-unit distance.
    const Vector3 local = transform->InverseTransformDirection(worldPoint - transform->GetPosition());
    const Vector2 half = HalfExtent();
    // Perspective: the view extent grows with the distance; a point on the camera plane maps to infinity.
    const float scale = m_orthographic ? 1.0f : local.z;
    // Maps the view to -1..1, the reverse of ScreenPointToRay. With orthographic size 5, a local y
    // of 2.5 gives 0.5, which is pixel 810 on a screen 1080 high. In perspective a point behind
    // the camera has a negative scale and comes out mirrored, so callers must check the sign of
    // the returned z before using x and y.
    const Vector2 view(local.x / (half.x * scale), local.y / (half.y * scale));
    return Vector3((view.x + 1.0f) * 0.5f * static_cast<float>(Screen::GetWidth()),
                   (view.y + 1.0f) * 0.5f * static_cast<float>(Screen::GetHeight()), local.z);
}

bool Camera::SeesLayer(int layer) const
{
    // Shifting a 32-bit value by a negative count or by 32 and more is undefined, so such layers
    // are rejected first.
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
    // Only the height is taken from HalfExtent, because its width follows the screen. The width is
    // rebuilt from the target's aspect, so a 512 by 256 texture gets a volume twice as wide as
    // high.
    const float halfHeight = HalfExtent().y;
    const float halfWidth = halfHeight * GetTargetAspect();
    // Near and far face each other. At the default distances a point 10 ahead scores 9.7 on the
    // near plane and 990 on the far one.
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
    // The order of the cross products and the sign flips turn each normal inwards. With a half
    // width of 1, the left edge in camera axes is (-1, 0, 1), and up cross that edge is (1, 0, 1),
    // pointing right and forward. The Plane constructor normalises it.
    return {Plane(Vector3::Cross(up, leftEdge), position), Plane(Vector3::Cross(up, rightEdge) * -1.0f, position),
            Plane(Vector3::Cross(right, bottomEdge) * -1.0f, position), Plane(Vector3::Cross(right, topEdge), position),
            nearPlane, farPlane};
}

Camera* Camera::Main()
{
    // AllCameras is sorted, so among several marked cameras the one with the lowest depth wins.
    // Each call builds and sorts a new list.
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
    // The instance id settles equal depths, because disabling and enabling a camera again moves it
    // to the end of the live list.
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

// Removes the raw pointer, so the list does not keep a camera past its teardown; a camera that is
// not listed changes nothing.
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
        // A centre 3 outside a plane with normal (1, 0, 0) and an x extent of 2 gives -3 + 2 = -1,
        // so the box is wholly outside.
        if (plane.GetDistanceToPoint(bounds.center) + reach.x + reach.y + reach.z < 0.0f)
            return false;
    }
    // The test is conservative: a box near a corner of the volume can pass each plane on its own
    // and still miss the volume.
    return true;
}

} // namespace engine
