// Graphic hit-testing: the canvas's graphics in drawing order, tested from the top down.
#include "engine/ui/graphic_raycaster.h"

#include "engine/rect_transform.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform_utility.h"

#include <algorithm>

namespace engine {

// Raycast walks the graphics below this object in hierarchy order, numbers those whose nearest
// canvas is this one, and appends a result for each that passes the flag, group and rectangle
// tests. The new results are then sorted topmost first. GetCanvas gates the rest: without a live
// canvas Raycast adds nothing, the event camera is null and the priority is 0.
GraphicRaycaster::GraphicRaycaster() = default;

GraphicRaycaster::~GraphicRaycaster() = default;

Canvas* GraphicRaycaster::GetCanvas() const
{
    Canvas* canvas = GetGameObject()->GetComponent<Canvas>();
    return canvas && canvas->IsActiveAndEnabled() ? canvas : nullptr;
}

Camera* GraphicRaycaster::GetEventCamera() const
{
    Canvas* canvas = GetCanvas();
    return canvas ? canvas->GetEventCamera() : nullptr;
}

int GraphicRaycaster::GetSortOrderPriority() const
{
    Canvas* canvas = GetCanvas();
    return canvas ? canvas->GetRootCanvas()->GetSortingOrder() : 0;
}

void GraphicRaycaster::Raycast(const Vector2& screenPosition, std::vector<RaycastResult>& results)
{
    Canvas* canvas = GetCanvas();
    if (!canvas)
        return;
    // Must come before the loop, which reads rectangles and positions that lie under the root.
    canvas->GetRootCanvas()->UpdateRootRect();
    const Camera* camera = canvas->GetEventCamera();
    const Ray ray = RectTransformUtility::ScreenPointToRay(camera, screenPosition);
    // Marks where this call's hits begin, so the sort leaves results already in the vector where
    // they are.
    const std::size_t first = results.size();
    int depth = 0;
    for (Graphic* graphic : GetGameObject()->GetComponentsInChildren<Graphic>()) {
        GameObject& object = *graphic->GetGameObject();
        // Skipped before the count, so graphics of a nested canvas take no depth number here.
        if (Canvas::FindCanvas(object) != canvas)
            continue;
        ++depth; // every graphic of the canvas draws, hit or not
        const auto* rect = dynamic_cast<const RectTransform*>(object.GetTransform());
        if (!rect || !graphic->IsActiveAndEnabled() || !graphic->IsRaycastTarget() ||
            !CanvasGroup::AllowsRaycasts(object))
            continue;
        Vector3 world;
        if (!RectTransformUtility::ScreenPointToWorldPointInRectangle(*rect, screenPosition, camera, world))
            continue;
        const Vector3 local = rect->InverseTransformPoint(world);
        if (!rect->GetRect().Contains(Vector2(local.x, local.y)))
            continue;
        RaycastResult hit;
        hit.gameObject = Ref<GameObject>(&object);
        hit.depth = depth;
        hit.worldPosition = world;
        hit.worldNormal = rect->GetRotation() * glm::vec3(0.0f, 0.0f, -1.0f);
        // Measured along the ray; an overlay has no camera to measure from and reports 0.
        hit.distance = camera ? Vector3::Dot(world - ray.origin, ray.direction) : 0.0f;
        results.push_back(std::move(hit));
    }
    // Hits at depths 2, 3 and 5 come out as 5, 3, 2.
    std::stable_sort(results.begin() + static_cast<std::ptrdiff_t>(first), results.end(),
                     [](const RaycastResult& a, const RaycastResult& b) { return a.depth > b.depth; });
}

} // namespace engine
