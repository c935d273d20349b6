// EventCallbackReceiver: configured functions first, then the run-time Lua callbacks over a snapshot.
#include "lua_binding/event_callback_receiver.h"

#include "engine_lua/lua_call_failure.h"

#include "lua_interop/interop.h"

#include "engine/assets/animation_clip.h"
#include "engine/documents/type_registry.h"
#include "engine/game_object.h"
#include "engine/log.h"

#include <algorithm>

namespace Corvane::LuaBindingEvent::AnimationEvent {

namespace {

// Dispatches an event asset in two passes: first the configured entries that name it, then the
// callbacks Lua added at run time. Animation events arrive through OnAnimationEvent, and Lua can
// call OnEvent directly. m_dispatching counts nested dispatches; while it is above zero, removals
// collect in m_removed, and the outermost dispatch applies them to m_luaCallbacks.
void RemoveFirst(std::vector<interop::Function>& list, const interop::Function& callback)
{
    if (const auto found = std::find(list.begin(), list.end(), callback); found != list.end())
        list.erase(found);
}

} // namespace

void EventCallbackReceiver::OnEvent(EventAsset::EventInstance* instance)
{
    CallLuaLogged([&] {
        for (EventInstanceEmmyFunction& entry : Callbacks) {
            // The null test matters for entries without an asset: their null would otherwise equal
            // a null instance and run the function.
            if (entry.Event.Get() == instance && instance != nullptr)
                entry.Function.Invoke(entry.Event.Get());
        }
    });
    if (!m_luaCallbacks.empty() || m_dispatching > 0)
        RunLuaCallbacks(instance);
}

bool EventCallbackReceiver::OnAnimationEvent(const engine::AnimationEvent& event)
{
    if (event.functionName != "OnEvent")
        return false;
    // Without its asset the event means nothing to the configured functions, and the Lua callbacks would only
    // stumble over a nil.
    EventAsset::EventInstance* instance = EventAsset::EventInstance::CarriedBy(event);
    if (instance == nullptr)
        engine::Log::Warning("An animation event \"OnEvent\" of " + GetGameObject()->GetName() +
                             " carries no event asset.");
    else
        OnEvent(instance);
    // True even when the asset is missing: the result says that the name matched, not that a
    // callback ran.
    return true;
}

void EventCallbackReceiver::RunLuaCallbacks(EventAsset::EventInstance* instance)
{
    // Only the outermost dispatch clears the list. A nested one raises the count from 1 to 2 and
    // must keep what the outer one has collected.
    if (m_dispatching++ == 0)
        m_removed.clear();
    // A copy: callbacks may add, remove or re-enter while the walk goes on.
    const std::vector<interop::Function> snapshot = m_luaCallbacks;
    // One guard surrounds the whole loop: a Lua error skips the remaining callbacks, but the count
    // still drops and the removals collected so far still apply.
    CallLuaLogged([&] {
        for (const interop::Function& callback : snapshot) {
            const auto removeMe = callback.Call<interop::Value>(instance);
            // Follows Lua's idea of truth: nil and false keep the callback, anything else removes
            // it, even 0.
            if (!removeMe.IsNil() && !(removeMe.IsBoolean() && !removeMe.As<bool>()))
                m_removed.push_back(callback);
        }
    });
    if (--m_dispatching == 0)
        ApplyRemovals();
}

void EventCallbackReceiver::ApplyRemovals()
{
    // Each entry takes out one occurrence: with A, B, A registered and A queued once, B, A remain.
    // An entry no longer in the list changes nothing.
    for (const interop::Function& callback : m_removed)
        RemoveFirst(m_luaCallbacks, callback);
    m_removed.clear();
}

void EventCallbackReceiver::AddLuaCallback(interop::Function callback) { m_luaCallbacks.push_back(std::move(callback)); }

void EventCallbackReceiver::RemoveLuaCallback(const interop::Function& callback)
{
    // The running walk uses its own copy, so a callback removed here may still be called by it.
    if (m_dispatching > 0)
        m_removed.push_back(callback);
    else
        RemoveFirst(m_luaCallbacks, callback);
}

void EventCallbackReceiver::EventInstanceEmmyFunction::Reflect(engine::FieldList<EventInstanceEmmyFunction>& fields)
{
    fields.Add("event", &EventInstanceEmmyFunction::Event).Add("function", &EventInstanceEmmyFunction::Function);
}

void EventCallbackReceiver::Reflect(engine::FieldList<EventCallbackReceiver>& fields)
{
    fields.Add("callbacks", &EventCallbackReceiver::Callbacks);
}

} // namespace Corvane::LuaBindingEvent::AnimationEvent
