// One place above documents, assets, ui/ and render/ that knows every built-in component.
#include "engine/built_in/built_in_types.h"

#include "engine/documents/type_registry.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/ui/image.h"

namespace engine {

void RegisterBuiltInTypes()
{
    static const bool done = [] {
        ComponentTypes::Register<Image>("Image");
        ComponentTypes::Register<SpriteRenderer>("SpriteRenderer");
        ComponentTypes::Register<ParticleSystem>("ParticleSystem");
        ComponentTypes::Register<TrailRenderer>("TrailRenderer");
        return true;
    }();
    (void)done;
}

} // namespace engine
