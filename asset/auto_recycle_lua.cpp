// Lua registration of the self-recycling effect component.
#include "asset/auto_recycle.h"

#include "engine_lua/engine_lifetime.h"

namespace Corvane {

// Lets scripts restart, stop and time a self-recycling effect through the component's own methods.
// Nothing is copied into Lua: the properties call the C++ getters and setters, and the component
// reads those values again in each Update. The resource flags and the waiting state are not bound,
// so a script cannot choose what the effect tracks.
void RegisterAutoRecycle(interop::State& lua)
{
    using Asset::AutoRecycle;
    using Mode = AutoRecycle::SelfDestroy;

    // Changes made during a run take effect at the next Update, unless the effect is already
    // waiting for its particles. In mode DURATION, setting DestroyDuration to 1.5 when 2 seconds
    // have passed sends the object back in that Update, since 2 is already past 1.5.
    interop::Class<AutoRecycle, engine::Behaviour>(lua, "Corvane.Asset.AutoRecycle",
                                                   "an effect that gives its object back by itself (see SelfDestroy)")
        .Enum("SelfDestroy",
              {{"NONE", Mode::NONE},
               {"DURATION", Mode::DURATION},
               {"PARTICLE_DISAPPEAR", Mode::PARTICLE_DISAPPEAR},
               {"ANIMATION_EVENT", Mode::ANIMATION_EVENT},
               {"MANUAL", Mode::MANUAL}},
              "Corvane.Asset.AutoRecycle.SelfDestroy.DURATION: when the effect goes back: never by itself, after "
              "DestroyDuration, once its particles have died out, on OnEvent, or on Stop")
        .Method("ResetAll", &AutoRecycle::ResetAll,
                "effect:ResetAll(): plays its particles and trails again and restarts its clock; every hand-out does "
                "it")
        .Method("Stop", &AutoRecycle::Stop,
                "effect:Stop(): stops emitting; the object goes back once its particles and trails have ended (in mode "
                "DURATION when the duration is up), at once when it does not track particles")
        .Method("OnEvent", &AutoRecycle::OnEvent,
                "effect:OnEvent(): Stop, in mode ANIMATION_EVENT only; nothing in the other modes")
        .Property("SelfDestroyMode", &AutoRecycle::SelfDestroyMode, &AutoRecycle::SetSelfDestroyMode,
                  "effect.SelfDestroyMode: one of Corvane.Asset.AutoRecycle.SelfDestroy")
        .Property("DestroyDuration", &AutoRecycle::DestroyDuration, &AutoRecycle::SetDestroyDuration,
                  "effect.DestroyDuration: seconds of game time from ResetAll until it goes back, in mode DURATION")
        .Property("DestroyEvent", &AutoRecycle::DestroyEvent, &AutoRecycle::SetDestroyEvent,
                  "effect.DestroyEvent: the name of an animation event; stored only, OnEvent does not check it");
}

} // namespace Corvane
