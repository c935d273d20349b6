// The simple event components: one engine input, one named event each.
#include "lua_binding/lua_binding_simple_events.h"

#include "lua_binding/mobile_platform.h"

#include "engine/events/pointer_event_data.h"
#include "engine/game_object.h"

namespace Corvane::LuaBindingEvent {

// Turns button, toggle and pointer callbacks into named events: a handler passes a fixed name, its
// own listener list and a payload to the base's TriggerPointerEvent. The click and toggle
// components find their widget on the same object, subscribe as they start up and unsubscribe in
// OnDestroy; the others are called through the pointer handler interfaces. Reflect ties the
// listener lists to document field names, which differ from the event names.
void LuaBindingClickEvent::Start()
{
    engine::Button* button = GetGameObject()->GetComponent<engine::Button>();
    // Without a button the component stays silent: m_button remains empty and OnDestroy has
    // nothing to remove.
    if (button == nullptr)
        return;
    m_button = engine::Ref<engine::Button>(button);
    // The callback captures this, so it must not outlive the component; the token is kept for its
    // removal in OnDestroy.
    m_subscription = button->OnClick().Add([this] { OnClick(); });
}

void LuaBindingClickEvent::OnDestroy()
{
    // Get() yields null if Start found no button, so the token is used only with the button that
    // issued it.
    if (engine::Button* button = m_button.Get())
        button->OnClick().Remove(m_subscription);
}

void LuaBindingClickEvent::OnClick() { TriggerPointerEvent("OnClick", m_clickEvent, {}); }

void LuaBindingClickEvent::Reflect(engine::FieldList<LuaBindingClickEvent>& fields)
{
    fields.Add("clickEvent", &LuaBindingClickEvent::m_clickEvent);
}

void LuaBindingFingerClickEvent::OnPointerClick(engine::PointerEventData&)
{
    // Same event name as the button variant, but driven by the pointer handler, so the object
    // needs no button.
    TriggerPointerEvent("OnClick", m_clickEvent, {});
}

void LuaBindingFingerClickEvent::Reflect(engine::FieldList<LuaBindingFingerClickEvent>& fields)
{
    fields.Add("clickEvent", &LuaBindingFingerClickEvent::m_clickEvent);
}

void LuaBindingDragEvent::OnBeginDrag(engine::PointerEventData& eventData)
{
    TriggerPointerEvent("OnBeginDrag", m_dragStartEvent, &eventData);
}

void LuaBindingDragEvent::OnDrag(engine::PointerEventData& eventData)
{
    TriggerPointerEvent("OnDrag", m_dragEvent, &eventData);
}

void LuaBindingDragEvent::OnEndDrag(engine::PointerEventData& eventData)
{
    TriggerPointerEvent("OnEndDrag", m_dragEndEvent, &eventData);
}

void LuaBindingDragEvent::Reflect(engine::FieldList<LuaBindingDragEvent>& fields)
{
    fields.Add("dragStartEvent", &LuaBindingDragEvent::m_dragStartEvent)
        .Add("dragEvent", &LuaBindingDragEvent::m_dragEvent)
        .Add("dragEndEvent", &LuaBindingDragEvent::m_dragEndEvent);
}

void LuaBindingEnterLeaveEvent::OnPointerEnter(engine::PointerEventData& eventData)
{
    // The platform is asked on every call, here and in OnPointerExit, so neither half of the pair
    // is raised on mobile.
    if (!IsMobilePlatform())
        TriggerPointerEvent("OnEnter", m_enterEvent, &eventData);
}

void LuaBindingEnterLeaveEvent::OnPointerExit(engine::PointerEventData& eventData)
{
    if (!IsMobilePlatform())
        TriggerPointerEvent("OnExit", m_exitEvent, &eventData);
}

void LuaBindingEnterLeaveEvent::Reflect(engine::FieldList<LuaBindingEnterLeaveEvent>& fields)
{
    fields.Add("enterEvent", &LuaBindingEnterLeaveEvent::m_enterEvent)
        .Add("exitEvent", &LuaBindingEnterLeaveEvent::m_exitEvent);
}

void LuaBindingToggleEvent::Awake()
{
    // This override replaces the base's Awake, so the base's own setup has to be called
    // explicitly, and before the early return below.
    LuaBindingEventBase::Awake();
    engine::Toggle* toggle = GetGameObject()->GetComponent<engine::Toggle>();
    if (toggle == nullptr)
        return;
    m_toggle = engine::Ref<engine::Toggle>(toggle);
    m_subscription = toggle->OnValueChanged().Add([this](bool isOn) { OnValueChanged(isOn); });
}

void LuaBindingToggleEvent::OnDestroy()
{
    if (engine::Toggle* toggle = m_toggle.Get())
        toggle->OnValueChanged().Remove(m_subscription);
}

// The bool itself is the payload, so listeners need not read the toggle.
void LuaBindingToggleEvent::OnValueChanged(bool isOn) { TriggerPointerEvent("OnCheck", m_checkEvent, isOn); }

void LuaBindingToggleEvent::Reflect(engine::FieldList<LuaBindingToggleEvent>& fields)
{
    fields.Add("checkEvent", &LuaBindingToggleEvent::m_checkEvent);
}

void LuaBindingUpDownMoveEvent::OnPointerDown(engine::PointerEventData& eventData)
{
    TriggerPointerEvent("OnDown", m_downEvent, &eventData);
}

void LuaBindingUpDownMoveEvent::OnPointerUp(engine::PointerEventData& eventData)
{
    TriggerPointerEvent("OnUp", m_upEvent, &eventData);
}

void LuaBindingUpDownMoveEvent::OnDrag(engine::PointerEventData& eventData)
{
    // Raised as "OnDrag" although the list and its document field are called move; scripts and
    // documents depend on both spellings.
    TriggerPointerEvent("OnDrag", m_moveEvent, &eventData);
}

void LuaBindingUpDownMoveEvent::Reflect(engine::FieldList<LuaBindingUpDownMoveEvent>& fields)
{
    fields.Add("downEvent", &LuaBindingUpDownMoveEvent::m_downEvent)
        .Add("upEvent", &LuaBindingUpDownMoveEvent::m_upEvent)
        .Add("moveEvent", &LuaBindingUpDownMoveEvent::m_moveEvent);
}

} // namespace Corvane::LuaBindingEvent
