// LuaBindingEventBase: configured methods, then the Lua listeners walked by index so they may change the list.
#include "lua_binding/lua_binding_event_base.h"

#include "core/errors.h"
#include "engine_lua/lua_call_failure.h"
#include "lua/lua_vm.h"

#include "lua_interop/interop.h"

#include "engine/game_object.h"
#include "engine/log.h"

#include <algorithm>

namespace Corvane::LuaBindingEvent {

using EventAsset::EventParam;

// Delivers a named event to Lua in two stages: the methods configured on the component, then
// listener ids passed to one dispatch function of a Lua service. The static handles are shared by
// the components; OnLoad ties TakeService and DropService, which fill and clear them, to the VM's
// signals. A new listener waits in m_eventCache until a trigger merges it into m_luaEvents.
// Removing a merged one writes a 0, which a later dispatch of that name erases.
LuaUtil::BindingEventDispatch LuaBindingEventBase::m_dispatch;
interop::Function LuaBindingEventBase::m_bindEvent;
interop::Function LuaBindingEventBase::m_unbindEvent;

void LuaBindingEventBase::OnLoad()
{
    LuaVM::OnPreRequestLoaded().Add(&TakeService);
    LuaVM::OnVMQuiting().Add(&DropService);
}

void LuaBindingEventBase::TakeService()
{
    CallLuaLogged([] {
        const auto getService = LuaVM::Default()->Get<interop::Value>("_ServiceManager.GetService");
        // A program without the service leaves the handles as they were; with m_dispatch unset,
        // DispatchToListeners returns before it walks a list.
        if (!getService.IsFunction())
            return;
        const auto service = getService.As<interop::Function>().Call<interop::Value>(8);
        if (!service.IsTable())
            return;
        const auto table = service.As<interop::Table>();
        m_dispatch = table.GetPath<LuaUtil::BindingEventDispatch>("Dispatch");
        m_bindEvent = table.GetPath<interop::Function>("AddEventListener");
        m_unbindEvent = table.GetPath<interop::Function>("RemoveEventListener");
    });
}

void LuaBindingEventBase::DropService()
{
    m_dispatch = nullptr;
    m_bindEvent = interop::Function();
    m_unbindEvent = interop::Function();
}

const interop::Function& LuaBindingEventBase::BindEvent() { return m_bindEvent; }

const interop::Function& LuaBindingEventBase::UnbindEvent() { return m_unbindEvent; }

// An override must call this one, or m_selectable stays empty and a switched-off selectable no
// longer stops events.
void LuaBindingEventBase::Awake() { m_selectable = engine::Ref<engine::Selectable>(GetGameObject()->GetComponent<engine::Selectable>()); }

void LuaBindingEventBase::TriggerPointerEvent(const std::string& eventName, std::vector<BindingEvent>& events,
                                              const LuaUtil::EventPayload& data)
{
    // Only a live selectable that is not interactable blocks the event; an object without one lets
    // it through.
    if (const engine::Selectable* selectable = m_selectable.Get(); selectable && !selectable->GetInteractable())
        return;
    for (BindingEvent& event : events) {
        // Methods before the empty entry have already run. With three entries of which the second
        // has no name, the first is called, the third and the listeners are not.
        if (event.Function.LuaMethodName.empty()) {
            engine::Log::Error("Lua method is empty");
            return;
        }
        if (!CallLuaLogged([&] { CallConfigured(event, data); }))
            return;
    }
    // Merging after the configured methods lets a listener added by one of them hear this same
    // event. One added during the walk below waits for the next merge.
    MergePending();
    CallLuaLogged([&] { DispatchToListeners(eventName, data); });
}

void LuaBindingEventBase::CallConfigured(BindingEvent& event, const LuaUtil::EventPayload& data) const
{
    // An entry whose binding is gone, or whose class lacks the method, is skipped: a missing method is no call.
    const LuaBinding* binding = event.Function.Binding.Get();
    // Returning, where a Lua error would throw, lets the loop in TriggerPointerEvent go on to the
    // next entry.
    if (binding == nullptr) {
        engine::Log::Warning("A configured event of " + GetGameObject()->GetName() + " has no Lua binding.");
        return;
    }
    const interop::Table& instance = binding->LuaInstance();
    const std::string& name = event.Function.LuaMethodName;
    const EventParam& param = event.Param;
    // The type picks the signature and the argument together: Int with 5 calls method(instance,
    // data, 5), None calls method(instance, data).
    switch (param.Type) {
    case EventParam::ParamType::None:
        if (const auto& method = binding->GetLuaMethod<LuaUtil::NoneEventAction>(name))
            method(instance, data);
        return;
    case EventParam::ParamType::Int:
        if (const auto& method = binding->GetLuaMethod<LuaUtil::IntEventAction>(name))
            method(instance, data, param.Int);
        return;
    case EventParam::ParamType::Float:
        if (const auto& method = binding->GetLuaMethod<LuaUtil::FloatEventAction>(name))
            method(instance, data, param.Float);
        return;
    case EventParam::ParamType::String:
        if (const auto& method = binding->GetLuaMethod<LuaUtil::StringEventAction>(name))
            method(instance, data, param.Str);
        return;
    case EventParam::ParamType::AssetRef:
        if (const auto& method = binding->GetLuaMethod<LuaUtil::AssetEventAction>(name))
            method(instance, data, param.AssetRef);
        return;
    }
    throw ArgumentOutOfRangeException("The event parameter type " + std::to_string(static_cast<int>(param.Type)) +
                                      " is not known.");
}

// Appending keeps registration order, and an id added twice under one name is called twice.
// Clearing the cache keeps a later trigger from merging the same entries again.
void LuaBindingEventBase::MergePending()
{
    for (auto& [name, id] : m_eventCache)
        m_luaEvents[name].push_back(id);
    m_eventCache.clear();
}

void LuaBindingEventBase::DispatchToListeners(const std::string& eventName, const LuaUtil::EventPayload& data)
{
    // Without the service (before the program loaded, after its teardown) the lists wait.
    if (!m_dispatch)
        return;
    // A listener may raise another event of this component, which merges into and prunes this very list: it is
    // looked up again and its size re-read at every step.
    for (std::size_t index = 0;;) {
        const auto found = m_luaEvents.find(eventName);
        if (found == m_luaEvents.end() || index >= found->second.size())
            return;
        const std::int64_t id = found->second[index];
        if (id == 0) {
            // The index stays put because erasing moves the rest down: [7, 0, 9] at index 1
            // becomes [7, 9], and 9 is read next.
            found->second.erase(found->second.begin() + static_cast<std::ptrdiff_t>(index));
            continue;
        }
        ++index;
        // The call goes through a local copy, so a listener that causes m_dispatch to be cleared
        // does not empty the callable being run.
        const LuaUtil::BindingEventDispatch dispatch = m_dispatch;
        dispatch(id, data);
    }
}

// The id must not be 0: once merged it would read as a removed listener and be erased without a
// call.
void LuaBindingEventBase::AddEventListener(const std::string& eventName, std::int64_t id)
{
    m_eventCache.emplace_back(eventName, id);
}

void LuaBindingEventBase::RemoveEventListener(const std::string& eventName, std::int64_t id)
{
    // Name and id both: a pending registration of another event with the same id stays. Order is kept.
    const auto pending = std::find(m_eventCache.begin(), m_eventCache.end(), std::make_pair(eventName, id));
    if (pending != m_eventCache.end())
        m_eventCache.erase(pending);
    // Zeroed in place because a walk may be under way. If listener 7 of [7, 8, 9] removes itself,
    // erasing would move 8 to index 0 while the walk is already at 1, and 8 would miss the event.
    // One call clears one merged entry, so an id merged twice needs two.
    if (const auto found = m_luaEvents.find(eventName); found != m_luaEvents.end()) {
        if (const auto merged = std::find(found->second.begin(), found->second.end(), id); merged != found->second.end())
            *merged = 0;
    }
}

} // namespace Corvane::LuaBindingEvent
