// LuaBindingEventBase: raises one named event to Lua, first through the methods configured on the component, then
// to the listeners the Lua program registered with its event-binding service.
#pragma once

#include "lua_binding/lua_emmy_function.h"

#include "lua/lua_delegates.h"

#include "lua_interop/handle.h"

#include "engine/behaviour.h"
#include "engine/object.h"
#include "engine/ui/selectable.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Corvane::LuaBindingEvent {

class LuaBindingEventBase : public engine::Behaviour {
public:
    // Unless the selectable on this object is switched off: each configured method with its typed parameter, in
    // order, then the listeners of `eventName` in registration order. An empty method name logs "Lua method is
    // empty" and ends the event; a Lua error is logged with its traceback and ends it too.
    void TriggerPointerEvent(const std::string& eventName, std::vector<BindingEvent>& events,
                             const LuaUtil::EventPayload& data);
    // The listener joins at the next trigger of any event of this component.
    void AddEventListener(const std::string& eventName, std::int64_t id);
    // Forgets the registration of that name and id, pending or merged.
    void RemoveEventListener(const std::string& eventName, std::int64_t id);

    // "AddEventListener" and "RemoveEventListener" of the Lua event-binding service; nil before "PreRequest" has
    // loaded and after the Lua host's teardown.
    static const interop::Function& BindEvent();
    static const interop::Function& UnbindEvent();
    // The load-stage hook before the splash screen: follows the Lua host's loading and teardown.
    static void OnLoad();

protected:
    // Finds the selectable of this object.
    void Awake() override;

private:
    void CallConfigured(BindingEvent& event, const LuaUtil::EventPayload& data) const;
    void MergePending();
    void DispatchToListeners(const std::string& eventName, const LuaUtil::EventPayload& data);

    static void TakeService();
    static void DropService();

    engine::Ref<engine::Selectable> m_selectable;
    std::vector<std::pair<std::string, std::int64_t>> m_eventCache;
    // 0 marks a removed listener, dropped at the next dispatch of its name.
    std::map<std::string, std::vector<std::int64_t>> m_luaEvents;

    static LuaUtil::BindingEventDispatch m_dispatch;
    static interop::Function m_bindEvent;
    static interop::Function m_unbindEvent;
};

} // namespace Corvane::LuaBindingEvent
