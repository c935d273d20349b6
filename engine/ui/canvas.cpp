// Canvas: root lookup, the event camera and the screen-covering placement of root canvases.
#include "engine/ui/canvas.h"

#include "engine/rect_transform.h"
#include "engine/scene.h"
#include "engine/screen.h"

#include <cmath>

namespace engine {

// Finds the canvas that governs an object and fits root screen-space canvases to the screen.
// Lookups walk up the parents and count only active, enabled canvases, so disabling one can make a
// nested canvas the root. UpdateRootRect computes the placement from the current screen, camera
// and scale factor when it is called; it runs on enabling and through ForceUpdateCanvases, so
// later changes show only after another call.
Canvas::Canvas() = default;

Canvas::~Canvas() = default;

void Canvas::OnEnable() { UpdateRootRect(); }

bool Canvas::IsRootCanvas() const
{
    const Transform* parent = GetTransform()->GetParent();
    // The search starts at the parent, because starting at this object would find this canvas
    // itself.
    return !parent || !FindCanvas(*parent->GetGameObject());
}

Canvas* Canvas::GetRootCanvas()
{
    Canvas* root = this;
    for (Transform* parent = GetTransform()->GetParent(); parent; parent = parent->GetParent()) {
        // The walk goes on past a match, so the outermost active canvas wins, unlike FindCanvas,
        // which stops at the nearest.
        if (auto* canvas = parent->GetGameObject()->GetComponent<Canvas>(); canvas && canvas->IsActiveAndEnabled())
            root = canvas;
    }
    return root;
}

Camera* Canvas::GetEventCamera()
{
    Canvas* root = GetRootCanvas();
    if (root->m_renderMode == RenderMode::ScreenSpaceOverlay)
        return nullptr;
    return root->m_worldCamera.Get();
}

void Canvas::UpdateRootRect()
{
    auto* rect = dynamic_cast<RectTransform*>(GetTransform());
    if (!rect || !IsRootCanvas() || m_renderMode == RenderMode::WorldSpace)
        return;
    const float factor = m_scaleFactor > 0.0f ? m_scaleFactor : 1.0f;
    const Vector2 screen(static_cast<float>(Screen::GetWidth()), static_cast<float>(Screen::GetHeight()));
    // Size in canvas units: a 1920-pixel width at factor 2 becomes 960 units, and the local scale
    // of 2 below brings it back to 1920 pixels.
    const Vector2 size = screen / factor;
    rect->SetSizeDelta(size);
    const Vector2& pivot = rect->GetPivot();
    const Camera* camera = m_worldCamera.Get();
    if (m_renderMode == RenderMode::ScreenSpaceOverlay || !camera) {
        rect->SetLocalScale(Vector3(factor, factor, factor));
        rect->SetRotation(Quaternion::Identity());
        // The position is that of the pivot, not of a corner. With a pivot of 0.5 on a 1920-pixel
        // width it lies at 960, which puts the left edge at 0.
        rect->SetPosition(Vector3(pivot.x * screen.x, pivot.y * screen.y, 0.0f));
        return;
    }
    // The view's height at the plane distance, shared out over the canvas's units.
    const float viewHeight = camera->IsOrthographic()
                                 ? camera->GetOrthographicSize() * 2.0f
                                 : 2.0f * m_planeDistance * std::tan(glm::radians(camera->GetFieldOfView()) * 0.5f);
    // At distance 100 a 90-degree field of view sees a height of 200, so a canvas 1000 units high
    // gets a scale of 0.2. The check avoids dividing by a zero height.
    const float scale = size.y > 0.0f ? viewHeight / size.y : 1.0f;
    const Transform* view = camera->GetTransform();
    const Vector3 right = view->TransformDirection(Vector3(1, 0, 0));
    const Vector3 up = view->TransformDirection(Vector3(0, 1, 0));
    const Vector3 forward = view->TransformDirection(Vector3(0, 0, 1));
    const Vector3 centre = view->GetPosition() + forward * m_planeDistance;
    rect->SetLocalScale(Vector3(scale, scale, scale));
    rect->SetRotation(view->GetRotation());
    // Shifts from the view's centre to the pivot, in world units. A centred pivot gives no shift;
    // a pivot of 0 moves half the size left or down.
    rect->SetPosition(centre + right * ((pivot.x - 0.5f) * size.x * scale) +
                           up * ((pivot.y - 0.5f) * size.y * scale));
}

void Canvas::ForceUpdateCanvases()
{
    for (Scene* scene : SceneManager::GetAllScenes()) {
        for (GameObject* root : scene->GetRootGameObjects()) {
            for (Canvas* canvas : root->GetComponentsInChildren<Canvas>()) {
                // Nested canvases are passed on as well; UpdateRootRect returns early for them.
                if (canvas->IsActiveAndEnabled())
                    canvas->UpdateRootRect();
            }
        }
    }
}

Canvas* Canvas::FindCanvas(const GameObject& object)
{
    for (Transform* at = object.GetTransform(); at; at = at->GetParent()) {
        if (auto* canvas = at->GetGameObject()->GetComponent<Canvas>(); canvas && canvas->IsActiveAndEnabled())
            return canvas;
    }
    return nullptr;
}

void Canvas::Reflect(FieldList<Canvas>& fields)
{
    fields.Add("renderMode", &Canvas::m_renderMode)
        .Add("worldCamera", &Canvas::m_worldCamera)
        .Add("sortingOrder", &Canvas::m_sortingOrder)
        .Add("scaleFactor", &Canvas::m_scaleFactor)
        .Add("planeDistance", &Canvas::m_planeDistance)
        .Add("additionalShaderChannels", &Canvas::m_additionalShaderChannels);
}

} // namespace engine
