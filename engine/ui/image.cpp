// Image: a graphic with a sprite.
#include "engine/ui/image.h"

namespace engine {

Image::Image() = default;

Image::~Image() = default;

void Image::Reflect(FieldList<Image>& fields)
{
    fields.Include<Graphic>().Add("sprite", &Image::m_sprite).Add("preserveAspect", &Image::m_preserveAspect);
}

} // namespace engine
