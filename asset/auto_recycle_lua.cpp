// Lua registration of the self-recycling effect component.
#include "asset/auto_recycle.h"

#include "engine_lua/engine_lifetime.h"

namespace Corvane {

void RegisterAutoRecycle(interop::State& lua)
{
    using Asset::AutoRecycle;
    using Mode = AutoRecycle::SelfDestroy;

    interop::Class<AutoRecycle, engine::Component>(lua, "Corvane.Asset.AutoRecycle",
                                                   "an effect that gives its object back by itself")
        .Enum("SelfDestroy",
              {{"NONE", Mode::NONE},
               {"DURATION", Mode::DURATION},
               {"PARTICLE_DISAPPEAR", Mode::PARTICLE_DISAPPEAR},
               {"ANIMATION_EVENT", Mode::ANIMATION_EVENT},
               {"MANUAL", Mode::MANUAL}})
        .Method("ResetAll", &AutoRecycle::ResetAll, "effect:ResetAll(): plays again and restarts the clock")
        .Method("Stop", &AutoRecycle::Stop, "effect:Stop(): stops emitting and gives the object back once it has ended")
        .Method("OnEvent", &AutoRecycle::OnEvent, "effect:OnEvent(): Stop, in mode ANIMATION_EVENT only")
        .Property("SelfDestroyMode", &AutoRecycle::SelfDestroyMode, &AutoRecycle::SetSelfDestroyMode,
                  "effect.SelfDestroyMode: one of Corvane.Asset.AutoRecycle.SelfDestroy")
        .Property("DestroyDuration", &AutoRecycle::DestroyDuration, &AutoRecycle::SetDestroyDuration,
                  "effect.DestroyDuration: seconds, in mode DURATION")
        .Property("DestroyEvent", &AutoRecycle::DestroyEvent, &AutoRecycle::SetDestroyEvent,
                  "effect.DestroyEvent: a name, stored only");
}

} // namespace Corvane
