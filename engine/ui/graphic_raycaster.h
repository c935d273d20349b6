// GraphicRaycaster: hit-tests the graphics of the canvas on its object against screen points.
#pragma once

#include "engine/events/raycaster.h"
#include "engine/ui/canvas.h"

namespace engine {

// A graphic counts when it is live, a raycast target, the canvas is its nearest canvas, its rectangle contains the
// point and no canvas group above it blocks raycasts; objects inactive in the hierarchy are skipped. Later graphics
// in hierarchy order (depth first) lie on top. Nested canvases need their own raycaster.
class GraphicRaycaster final : public Raycaster {
public:
    GraphicRaycaster();
    ~GraphicRaycaster() override;

    void Raycast(const Vector2& screenPosition, std::vector<RaycastResult>& results) override;
    Camera* GetEventCamera() const override;
    // The root canvas's sorting order.
    int GetSortOrderPriority() const override;

    // The live canvas on this object; null when there is none.
    Canvas* GetCanvas() const;
};

} // namespace engine
