// Lua registration of the global events and the event-asset receiver.
#include "lua_binding/event_callback_receiver.h"
#include "lua_binding/lua_global_event.h"

#include "engine_lua/engine_lifetime.h"

#include "lua_interop/interop.h"

namespace Corvane {

// Makes the global events and the event receiver usable from Lua by describing two host classes to
// the given state. Register and UnRegister sit on the class table and need no instance, while the
// properties and the receiver's methods work on one. A callback registered from Lua ends up in the
// process-wide map, from which the host's Trigger later calls back into Lua. The base classes have
// to be registered in the state first.
void RegisterLuaGlobalEvent(interop::State& lua)
{
    using LuaBindingEvent::LuaGlobalEvent;
    interop::Class<LuaGlobalEvent, engine::Component>(lua, "Corvane.LuaBindingEvent.LuaGlobalEvent",
                                                      "fires a global event by name from engine content")
        .Static("Register",
                [](const std::string& e, interop::Function callback) {
                    // The lambda owns a copy of the function handle and the map owns the lambda,
                    // so the handle is kept after this call returns, until UnRegister erases the
                    // name.
                    LuaGlobalEvent::Register(e, [callback](const std::string& content) {
                        callback.Call(content);
                        // The callback type demands a bool; whatever the Lua function returns is
                        // dropped.
                        return true;
                    });
                },
                "LuaGlobalEvent.Register(name, fn): fn(content) runs when the event fires; an error when the name "
                "is registered already")
        .Static("UnRegister", &LuaGlobalEvent::UnRegister,
                "LuaGlobalEvent.UnRegister(name): forgets the name (an info line when it was not registered)")
        .Property("EventName", &LuaGlobalEvent::EventName, "event.EventName: the event this component fires")
        .Property("EventContent", &LuaGlobalEvent::EventContent, "event.EventContent: the text it passes");

    using LuaBindingEvent::AnimationEvent::EventCallbackReceiver;
    interop::Class<EventCallbackReceiver, engine::Behaviour>(
        lua, "Corvane.LuaBindingEvent.AnimationEvent.EventCallbackReceiver",
        "hands event assets raised by animation events to Lua")
        .Method("OnEvent", &EventCallbackReceiver::OnEvent,
                "receiver:OnEvent(eventInstance): the configured functions of that event, then every Lua callback")
        .Method("AddLuaCallback", &EventCallbackReceiver::AddLuaCallback,
                "receiver:AddLuaCallback(fn): fn(eventInstance) gets every event; returning true removes it")
        .Method("RemoveLuaCallback", &EventCallbackReceiver::RemoveLuaCallback,
                "receiver:RemoveLuaCallback(fn): removes fn (after the event being dispatched, if any)");
}

} // namespace Corvane
