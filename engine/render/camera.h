// Camera: how the world maps onto the screen, for event cameras and screen-point conversions; nothing is drawn.
#pragma once

#include "engine/behaviour.h"
#include "engine/documents/field_list.h"
#include "engine/math.h"

namespace engine {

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
    float GetDepth() const { return m_depth; }
    void SetDepth(float depth) { m_depth = depth; }

    // Screen width over height (1 for an empty screen).
    static float GetAspect();

    // The ray through the screen point, starting on the near plane.
    Ray ScreenPointToRay(const Vector2& screenPoint) const;
    // x, y in pixels; z is the distance in front of the camera along its forward axis.
    Vector3 WorldToScreenPoint(const Vector3& worldPoint) const;

    // "orthographic", "orthographicSize", "fieldOfView", "nearClipPlane", "farClipPlane", "depth". Registered as
    // "Camera".
    static void Reflect(FieldList<Camera>& fields);

private:
    // Half the view's width and height at distance 1 (perspective) or in world units (orthographic).
    Vector2 HalfExtent() const;

    bool m_orthographic = true;
    float m_orthographicSize = 5.0f;
    float m_fieldOfView = 60.0f;
    float m_nearClipPlane = 0.3f;
    float m_farClipPlane = 1000.0f;
    float m_depth = 0.0f;
};

} // namespace engine
