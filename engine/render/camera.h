// Camera: how the world maps onto the screen or a target texture, for event cameras, screen-point conversions and
// the frame's rendering: which layers it sees, its view volume, and the live cameras in render order.
#pragma once

#include "engine/behaviour.h"
#include "engine/documents/field_list.h"
#include "engine/math.h"
#include "engine/render/render_texture.h"

#include <array>
#include <cstdint>
#include <vector>

namespace engine {

// The kind of view a camera renders: the game's, or the editor's scene view.
enum class CameraType { Game = 1, SceneView = 2 };

// A plane n·p + d = 0, its normal pointing to the inside of a frustum.
struct Plane {
    Vector3 normal;
    float distance = 0.0f;

    Plane() = default;
    Plane(const Vector3& inNormal, const Vector3& point);
    float GetDistanceToPoint(const Vector3& point) const { return Vector3::Dot(normal, point) + distance; }
};

// The camera looks along its transform's forward axis (+z), up is its +y; the whole screen is its viewport.
// Screen points are pixels from the lower-left corner. The transform's scale is ignored.
class Camera final : public Behaviour {
public:
    Camera();
    ~Camera() override;

    bool IsOrthographic() const { return m_orthographic; }
    void SetOrthographic(bool orthographic) { m_orthographic = orthographic; }
    // Half the view's height in world units (orthographic).
    float GetOrthographicSize() const { return m_orthographicSize; }
    void SetOrthographicSize(float size) { m_orthographicSize = size; }
    // The vertical field of view in degrees (perspective).
    float GetFieldOfView() const { return m_fieldOfView; }
    void SetFieldOfView(float degrees) { m_fieldOfView = degrees; }
    float GetNearClipPlane() const { return m_nearClipPlane; }
    void SetNearClipPlane(float distance) { m_nearClipPlane = distance; }
    float GetFarClipPlane() const { return m_farClipPlane; }
    void SetFarClipPlane(float distance) { m_farClipPlane = distance; }
    // Cameras render in increasing depth; equal depths in creation order.
    float GetDepth() const { return m_depth; }
    void SetDepth(float depth) { m_depth = depth; }

    // Screen width over height (1 for an empty screen).
    static float GetAspect();

    // The ray through the screen point, starting on the near plane.
    Ray ScreenPointToRay(const Vector2& screenPoint) const;
    // x, y in pixels; z is the distance in front of the camera along its forward axis.
    Vector3 WorldToScreenPoint(const Vector3& worldPoint) const;

    // Bit n set: objects of layer n are seen. All layers by default.
    std::int32_t GetCullingMask() const { return m_cullingMask; }
    void SetCullingMask(std::int32_t mask) { m_cullingMask = mask; }
    bool SeesLayer(int layer) const;
    CameraType GetCameraType() const { return m_cameraType; }
    void SetCameraType(CameraType type) { m_cameraType = type; }
    // Renders into this texture instead of the screen; null for the screen.
    RenderTexture* GetTargetTexture() const { return m_targetTexture.Get(); }
    void SetTargetTexture(RenderTexture* texture) { m_targetTexture = Ref<RenderTexture>(texture); }
    // The main camera is the first live camera marked main.
    bool IsMarkedMain() const { return m_main; }
    void SetMarkedMain(bool main) { m_main = main; }

    // The target's size: the target texture's, else the screen's.
    int GetPixelWidth() const;
    int GetPixelHeight() const;
    // Width over height of the target (1 for an empty one).
    float GetTargetAspect() const;

    // The six planes of the view volume: left, right, bottom, top, near, far.
    std::array<Plane, 6> CalculateFrustumPlanes() const;

    // The first live camera marked main, null when there is none.
    static Camera* Main();
    // Every camera that is enabled on an object active in the hierarchy, in render order.
    static std::vector<Camera*> AllCameras();

    // "orthographic", "orthographicSize", "fieldOfView", "nearClipPlane", "farClipPlane", "depth", "cullingMask",
    // "cameraType" (1 Game, 2 SceneView), "targetTexture", "main". Registered as "Camera".
    static void Reflect(FieldList<Camera>& fields);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // Half the view's width and height at distance 1 (perspective) or in world units (orthographic).
    Vector2 HalfExtent() const;

    bool m_orthographic = true;
    float m_orthographicSize = 5.0f;
    float m_fieldOfView = 60.0f;
    float m_nearClipPlane = 0.3f;
    float m_farClipPlane = 1000.0f;
    float m_depth = 0.0f;
    std::int32_t m_cullingMask = -1;
    CameraType m_cameraType = CameraType::Game;
    Ref<RenderTexture> m_targetTexture;
    bool m_main = false;
};

// Whether the box lies at least partly inside every plane (on a plane counts as inside).
bool TestPlanesAABB(const std::array<Plane, 6>& planes, const Bounds& bounds);

} // namespace engine
