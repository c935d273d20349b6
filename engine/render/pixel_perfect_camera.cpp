// Pixel-perfect cameras: their serialised field.
#include "engine/render/pixel_perfect_camera.h"

namespace engine {

PixelPerfectCamera::PixelPerfectCamera() = default;
PixelPerfectCamera::~PixelPerfectCamera() = default;

void PixelPerfectCamera::Reflect(FieldList<PixelPerfectCamera>& fields)
{
    fields.Add("assetsPerUnit", &PixelPerfectCamera::m_assetsPerUnit);
}

} // namespace engine
