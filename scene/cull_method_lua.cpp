// Lua registration of the cull volume.
#include "scene/cull_method_fixed_bound.h"

#include "engine_lua/engine_lifetime.h"

#include <stdexcept>

namespace Corvane {

// Exposes the cull volume to Lua in two registrations: the base with its centre and box test, then
// the fixed-size box, which names that base as its parent and adds the transform to follow. The
// base's bound members are virtual, so a call through them runs the derived volume's version.
void RegisterCullMethod(interop::State& lua)
{
    using namespace SceneManagement::Culling;

    interop::Class<CullMethodBase, engine::Component>(lua, "Corvane.SceneManagement.Culling.CullMethodBase",
                                                      "the volume a scene's static meshes are culled against")
        .Property("BoundsCenter", &CullMethodBase::BoundsCenter,
                  "volume.BoundsCenter: the Engine.Vector3 whose movement makes the arrangement cull again")
        .Method("Cull", &CullMethodBase::Cull,
                "shown = volume:Cull(bounds): true when an Engine.Bounds is to be shown: it touches the volume, faces "
                "included");
    interop::Class<CullMethod_FixedBound, CullMethodBase>(lua, "Corvane.SceneManagement.Culling.CullMethod_FixedBound",
                                                          "a box of fixed size that follows a transform")
        .Property("AttachTransform",
                  [](const CullMethod_FixedBound&) -> engine::Transform* {
                      // Throwing gives a script a clear error, where returning null could be
                      // mistaken for having no transform attached.
                      throw std::logic_error("AttachTransform can be set, not read");
                  },
                  &CullMethod_FixedBound::SetAttachTransform,
                  "volume.AttachTransform = transform: the box follows that Engine.Transform from its next update "
                  "(nil: the world origin plus its offset); reading it raises an error");
}

} // namespace Corvane
