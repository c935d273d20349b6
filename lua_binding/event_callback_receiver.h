// EventCallbackReceiver: event assets raised by animation events, handed to configured Lua functions and to Lua
// callbacks added at run time.
#pragma once

#include "lua_binding/lua_emmy_function.h"

#include "core/event_instance.h"

#include "lua_interop/handle.h"

#include "engine/behaviour.h"
#include "engine/documents/field_list.h"
#include "engine/object.h"

#include <vector>

namespace Corvane::LuaBindingEvent::AnimationEvent {

// Animation events of the object's animator whose function is "OnEvent" reach OnEvent with the event asset they
// carry. Documents: {"type": "EventCallbackReceiver", "fields": {"callbacks": [{"event": {"guid": ...},
// "function": {...}}]}}.
class EventCallbackReceiver : public engine::Behaviour {
public:
    struct EventInstanceEmmyFunction {
        engine::Ref<EventAsset::EventInstance> Event;
        LuaEmmyFunction Function;

        // "event", "function".
        static void Reflect(engine::FieldList<EventInstanceEmmyFunction>& fields);
    };

    std::vector<EventInstanceEmmyFunction> Callbacks;

    // The configured functions of this event asset, then every Lua callback; a callback that returns true is
    // removed after this event. Callbacks added meanwhile wait for the next event; removals asked meanwhile, also
    // by a dispatch that re-enters this one, take effect when the outermost dispatch ends. A Lua error is logged
    // with its traceback and ends the event.
    void OnEvent(EventAsset::EventInstance* instance);
    // callback(eventInstance) -> true to be removed.
    void AddLuaCallback(interop::Function callback);
    void RemoveLuaCallback(const interop::Function& callback);

    // "callbacks". Registered as "EventCallbackReceiver".
    static void Reflect(engine::FieldList<EventCallbackReceiver>& fields);

protected:
    // "OnEvent" with an event asset: OnEvent; without one, a warning naming the object.
    bool OnAnimationEvent(const engine::AnimationEvent& event) override;

private:
    void RunLuaCallbacks(EventAsset::EventInstance* instance);
    void ApplyRemovals();

    std::vector<interop::Function> m_removed;
    int m_dispatching = 0;
    std::vector<interop::Function> m_luaCallbacks;
};

} // namespace Corvane::LuaBindingEvent::AnimationEvent
