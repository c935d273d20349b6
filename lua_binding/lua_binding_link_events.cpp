// Text links and routed clicks.
#include "lua_binding/lua_binding_link_events.h"

#include "engine/events/pointer_event_data.h"
#include "engine/game_object.h"
#include "engine/transform.h"

namespace Corvane::LuaBindingEvent {

// Turns pointer events over a rich-text label into link events, and routes clicks up the object
// tree to a receiver that raises them. The label, the hold component and the receiver are looked
// up ahead of time and held weakly, so the handlers test them at each use and a missing one makes
// the step do nothing. The base's wake must run as well, because it finds the selectable that can
// block events.
void LuaBindingTextLinkEvent::Awake()
{
    LuaBindingEventBase::Awake();
    m_text = engine::Ref<engine::RichTextLabel>(GetGameObject()->GetComponent<engine::RichTextLabel>());
    m_holderEvent =
        engine::Ref<LuaBindingPressAndHoldEvent>(GetGameObject()->GetComponentInParent<LuaBindingPressAndHoldEvent>());
}

// An empty payload stands for no label or no link at the pointer; a hit gives the link's id as a
// string, which is how OnPointerClick tells them apart.
LuaUtil::EventPayload LuaBindingTextLinkEvent::LinkUnder(const engine::PointerEventData& eventData) const
{
    const engine::RichTextLabel* text = m_text.Get();
    if (text == nullptr)
        return {};
    const int index = text->FindIntersectingLink(eventData.GetPosition(), eventData.GetEnterEventCamera());
    if (index < 0)
        return {};
    return text->GetLinks()[static_cast<std::size_t>(index)].id;
}

// A click on a link with the id "shop" raises "OnLinkClick" with "shop"; a click beside it raises
// "OnLink" with no payload.
void LuaBindingTextLinkEvent::OnPointerClick(engine::PointerEventData& eventData)
{
    LuaUtil::EventPayload link = LinkUnder(eventData);
    if (std::holds_alternative<std::string>(link))
        TriggerPointerEvent("OnLinkClick", m_linkClickEvent, link);
    else
        TriggerPointerEvent("OnLink", m_linkEvent, {});
}

// Raised at each move and not only when the link changes, so a listener that wants changes has to
// compare ids.
void LuaBindingTextLinkEvent::OnPointerMove(engine::PointerEventData& eventData)
{
    TriggerPointerEvent("OnLink", m_linkEvent, LinkUnder(eventData));
}

void LuaBindingTextLinkEvent::OnPointerExit(engine::PointerEventData&) { TriggerPointerEvent("OnLink", m_linkEvent, {}); }

void LuaBindingTextLinkEvent::OnPointerDown(engine::PointerEventData& eventData)
{
    if (LuaBindingPressAndHoldEvent* holder = m_holderEvent.Get())
        holder->OnPointerDown(eventData);
}

// Ends the hold by clearing the flag, without calling the holder's own OnPointerUp.
void LuaBindingTextLinkEvent::OnPointerUp(engine::PointerEventData&)
{
    if (LuaBindingPressAndHoldEvent* holder = m_holderEvent.Get())
        holder->SetPressed(false);
}

void LuaBindingTextLinkEvent::Reflect(engine::FieldList<LuaBindingTextLinkEvent>& fields)
{
    fields.Add("linkEvent", &LuaBindingTextLinkEvent::m_linkEvent)
        .Add("linkClickEvent", &LuaBindingTextLinkEvent::m_linkClickEvent);
}

void LuaBindingUpwardEventReceiver::OnEvent(const std::string& eventName, engine::PointerEventData* eventData)
{
    TriggerPointerEvent(eventName, m_event, eventData);
}

void LuaBindingUpwardEventReceiver::Reflect(engine::FieldList<LuaBindingUpwardEventReceiver>& fields)
{
    fields.Add("event", &LuaBindingUpwardEventReceiver::m_event);
}

void UpwardEventBase::Start() { FindReceiver(); }

// A move in the tree can put a different receiver above, so the stored one is replaced. Without a
// parent it is cleared and no search is made.
void UpwardEventBase::OnTransformParentChanged()
{
    if (GetGameObject()->GetTransform()->GetParent() == nullptr)
        m_receiver = {};
    else
        FindReceiver();
}

void UpwardEventBase::FindReceiver()
{
    m_receiver = engine::Ref<LuaBindingUpwardEventReceiver>(
        GetGameObject()->GetComponentInParent<LuaBindingUpwardEventReceiver>());
}

// With no live receiver the event is dropped silently.
void UpwardEventBase::RouteEvent(const std::string& eventName, engine::PointerEventData* eventData) const
{
    if (LuaBindingUpwardEventReceiver* receiver = m_receiver.Get())
        receiver->OnEvent(eventName, eventData);
}

void UpwardClickEvent::OnPointerClick(engine::PointerEventData& eventData) { RouteEvent("OnClick", &eventData); }

} // namespace Corvane::LuaBindingEvent
