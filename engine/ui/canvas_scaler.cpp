// Canvas scalers: their serialised fields.
#include "engine/ui/canvas_scaler.h"

namespace engine {

// Ties the two stored floats to their document names, so a changed string here stops matching
// documents already written.
CanvasScaler::CanvasScaler() = default;
CanvasScaler::~CanvasScaler() = default;

void CanvasScaler::Reflect(FieldList<CanvasScaler>& fields)
{
    fields.Add("matchWidthOrHeight", &CanvasScaler::m_matchWidthOrHeight)
        .Add("scaleFactor", &CanvasScaler::m_scaleFactor);
}

} // namespace engine
