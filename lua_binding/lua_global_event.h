// LuaGlobalEvent: one Lua callback per global event name, and a component that fires such an event by name.
#pragma once

#include "engine/component.h"
#include "engine/documents/field_list.h"

#include <functional>
#include <map>
#include <string>

namespace Corvane::LuaBindingEvent {

// Documents: {"type": "LuaGlobalEvent", "fields": {"eventName": ..., "eventContent": ...}}.
class LuaGlobalEvent final : public engine::Component {
public:
    // Receives the event's content; the result is not used.
    using LuaGlobalEventCallback = std::function<bool(std::string)>;

    std::string EventName;
    std::string EventContent;

    // Throws ArgumentException when the name is registered already.
    static void Register(const std::string& e, LuaGlobalEventCallback callback);
    // Logs "UnRegister <e> is already Removed" at info level when the name is not registered.
    static void UnRegister(const std::string& e);
    // The callback of the name with the content; nothing when none is registered.
    static void Trigger(const std::string& eventName, const std::string& eventContent);

    // Trigger(EventName, EventContent).
    void Dispatch() const;
    // Trigger(EventName, param).
    void DispatchWithParam(const std::string& param) const;

    // "eventName", "eventContent". Registered as "LuaGlobalEvent".
    static void Reflect(engine::FieldList<LuaGlobalEvent>& fields);

private:
    static std::map<std::string, LuaGlobalEventCallback>& m_eventCallbacks();
};

} // namespace Corvane::LuaBindingEvent
