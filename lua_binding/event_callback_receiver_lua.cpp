// Lua registration of the event-asset receivers and the trigger's event.
#include "lua_binding/event_callback_receiver.h"
#include "lua_binding/trigger_event_receiver.h"

#include "engine_lua/engine_lifetime.h"

#include "lua_interop/interop.h"

#include "engine/physics/collider.h"

namespace Corvane {

// Makes the event receiver, its trigger variant and the trigger's event type known to the given
// Lua state under their full dotted names. Each registration names the C++ base class, and the
// receiver comes before the variant built on it. These names are separate from the short ones that
// documents use for the same components.
void RegisterEventReceivers(interop::State& lua)
{
    using namespace LuaBindingEvent::AnimationEvent;
    // The configured Callbacks list is not offered to Lua; a script can only add and remove
    // run-time callbacks or raise an event.
    interop::Class<EventCallbackReceiver, engine::Behaviour>(
        lua, "Corvane.LuaBindingEvent.AnimationEvent.EventCallbackReceiver",
        "hands event assets raised by animation events to Lua")
        .Method("OnEvent", &EventCallbackReceiver::OnEvent,
                "receiver:OnEvent(eventInstance): the configured functions of that event, then every Lua callback")
        .Method("AddLuaCallback", &EventCallbackReceiver::AddLuaCallback,
                "receiver:AddLuaCallback(fn): fn(eventInstance) gets every event; returning true removes it")
        .Method("RemoveLuaCallback", &EventCallbackReceiver::RemoveLuaCallback,
                "receiver:RemoveLuaCallback(fn): removes fn (after the event being dispatched, if any)");

    // No methods are listed, because adding and removing callbacks belongs to the base class named
    // here.
    interop::Class<TriggerEventReceiver, EventCallbackReceiver>(
        lua, "Corvane.LuaBindingEvent.AnimationEvent.TriggerEventReceiver",
        "hands the object's trigger enters and exits to the receiver's Lua callbacks as two events");
    using ColliderTriggerEvent = TriggerEventReceiver::ColliderTriggerEvent;
    // The base is the type OnEvent takes, which lets a trigger contact travel the same path as an
    // event asset.
    interop::Class<ColliderTriggerEvent, EventAsset::EventInstance>(
        lua, "Corvane.LuaBindingEvent.AnimationEvent.TriggerEventReceiver.ColliderTriggerEvent",
        "a trigger receiver's event: EventName \"enter\" or \"leave\", and the collider met")
        .Property("Other", &ColliderTriggerEvent::GetOther,
                  "event.Other (read-only): the Engine.Collider of the last trigger contact; nil once it is destroyed");
}

} // namespace Corvane
