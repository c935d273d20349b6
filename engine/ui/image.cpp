// Image: a graphic with a sprite.
#include "engine/ui/image.h"

#include <algorithm>

namespace engine {

// Adds the image's own fields to those of Graphic and holds a fill amount passed to the setter
// within 0 to 1, so 1.5 is stored as 1.
Image::Image() = default;

Image::~Image() = default;

void Image::SetFillAmount(float amount) { m_fillAmount = std::clamp(amount, 0.0f, 1.0f); }

void Image::Reflect(FieldList<Image>& fields)
{
    fields.Include<Graphic>()
        .Add("sprite", &Image::m_sprite)
        .Add("preserveAspect", &Image::m_preserveAspect)
        .Add("fillAmount", &Image::m_fillAmount);
}

} // namespace engine
