// Canvas: the root of a UI tree; a screen-space root canvas covers the screen, so its children are placed in
// screen pixels (overlay) or in front of a camera.
#pragma once

#include "engine/behaviour.h"
#include "engine/documents/field_list.h"
#include "engine/render/camera.h"

namespace engine {

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

// Vertex channels a canvas passes to its shaders beyond position, colour and the first texture coordinate; flags.
enum class AdditionalCanvasShaderChannels {
    None = 0,
    TexCoord1 = 1,
    TexCoord2 = 2,
    TexCoord3 = 4,
    Normal = 8,
    Tangent = 16,
};

class Canvas final : public Behaviour {
public:
    Canvas();
    ~Canvas() override;

    RenderMode GetRenderMode() const { return m_renderMode; }
    void SetRenderMode(RenderMode mode) { m_renderMode = mode; }
    Camera* GetWorldCamera() const { return m_worldCamera.Get(); }
    void SetWorldCamera(Camera* camera) { m_worldCamera = Ref<Camera>(camera); }
    // Root canvases of a higher order lie on top.
    int GetSortingOrder() const { return m_sortingOrder; }
    void SetSortingOrder(int order) { m_sortingOrder = order; }
    // Canvas units per screen pixel's inverse: at 2, a 100-unit rectangle covers 200 pixels. Values <= 0 count as 1.
    float GetScaleFactor() const { return m_scaleFactor; }
    void SetScaleFactor(float factor) { m_scaleFactor = factor; }
    // ScreenSpaceCamera: how far in front of the camera the canvas lies.
    float GetPlaneDistance() const { return m_planeDistance; }
    void SetPlaneDistance(float distance) { m_planeDistance = distance; }
    AdditionalCanvasShaderChannels GetAdditionalShaderChannels() const { return m_additionalShaderChannels; }
    void SetAdditionalShaderChannels(AdditionalCanvasShaderChannels channels) { m_additionalShaderChannels = channels; }

    // No active canvas above it.
    bool IsRootCanvas() const;
    Canvas* GetRootCanvas();
    // The camera through which screen points reach this canvas: the root's world camera, except for overlay (and
    // for ScreenSpaceCamera without a camera, which behaves as overlay): null.
    Camera* GetEventCamera();

    // A root screen-space canvas with a RectTransform: sets its size, world position and rotation and its local
    // scale so that it covers the screen (overlay: in pixels from the lower-left corner; camera: at the plane distance, filling the view).
    // The event system's raycasts call it; nothing else lays anything out.
    void UpdateRootRect();
    // UpdateRootRect on every active root canvas of every scene.
    static void ForceUpdateCanvases();
    // The nearest active canvas on the object or its parents; null when none.
    static Canvas* FindCanvas(const GameObject& object);

    // "renderMode", "worldCamera", "sortingOrder", "scaleFactor", "planeDistance", "additionalShaderChannels".
    // Registered as "Canvas".
    static void Reflect(FieldList<Canvas>& fields);

protected:
    void OnEnable() override;

private:
    RenderMode m_renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> m_worldCamera;
    int m_sortingOrder = 0;
    float m_scaleFactor = 1.0f;
    float m_planeDistance = 100.0f;
    AdditionalCanvasShaderChannels m_additionalShaderChannels = AdditionalCanvasShaderChannels::None;
};

} // namespace engine
