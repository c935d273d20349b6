// The process-wide registry of global event callbacks; the Lua program unregisters its names itself.
#include "lua_binding/lua_global_event.h"

#include "core/errors.h"

#include "engine/documents/type_registry.h"
#include "engine/log.h"

namespace Corvane::LuaBindingEvent {

// Fires Lua callbacks by event name from one map that the static functions and the component
// instances share. Register adds a name, UnRegister drops it, and both dispatch methods end in
// Trigger, which looks the name up at each firing. The map is built on first use, so it is ready
// even during static initialization.
std::map<std::string, LuaGlobalEvent::LuaGlobalEventCallback>& LuaGlobalEvent::m_eventCallbacks()
{
    static std::map<std::string, LuaGlobalEventCallback> callbacks;
    return callbacks;
}

void LuaGlobalEvent::Register(const std::string& e, LuaGlobalEventCallback callback)
{
    // emplace leaves an existing entry alone: a second Register of "open" throws and the first
    // callback stays in place.
    if (!m_eventCallbacks().emplace(e, std::move(callback)).second)
        throw ArgumentException("An item with the same key has already been added. Key: " + e);
}

void LuaGlobalEvent::UnRegister(const std::string& e)
{
    if (m_eventCallbacks().erase(e) == 0)
        engine::Log::Info("UnRegister " + e + " is already Removed");
}

void LuaGlobalEvent::Trigger(const std::string& eventName, const std::string& eventContent)
{
    // find adds nothing for an unknown name; operator[] would leave an empty callback there and
    // make a later Register of that name throw.
    const auto found = m_eventCallbacks().find(eventName);
    if (found == m_eventCallbacks().end())
        return;
    // A callback that unregisters itself must not free what is being called.
    const LuaGlobalEventCallback callback = found->second;
    callback(eventContent);
}

void LuaGlobalEvent::Dispatch() const { Trigger(EventName, EventContent); }

void LuaGlobalEvent::DispatchWithParam(const std::string& param) const { Trigger(EventName, param); }

void LuaGlobalEvent::Reflect(engine::FieldList<LuaGlobalEvent>& fields)
{
    fields.Add("eventName", &LuaGlobalEvent::EventName).Add("eventContent", &LuaGlobalEvent::EventContent);
}



} // namespace Corvane::LuaBindingEvent
