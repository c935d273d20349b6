// TriggerEventReceiver: trigger contacts dispatched through the receiver as its two run-time events.
#include "lua_binding/trigger_event_receiver.h"

namespace Corvane::LuaBindingEvent::AnimationEvent {

// Turns trigger contacts into events: Awake makes one event for entering and one for leaving, and
// Raise puts the other collider into the matching one and hands it to the inherited OnEvent. Awake
// must have run before a contact arrives, since Raise uses the event without a null check.
TriggerEventReceiver::TriggerEventReceiver() = default;

// Defined here because unique_ptr needs the complete ColliderTriggerEvent to delete it, and the
// header only declares that type before this class.
TriggerEventReceiver::~TriggerEventReceiver() = default;

void TriggerEventReceiver::Awake()
{
    m_enterEvent = std::make_unique<ColliderTriggerEvent>();
    m_enterEvent->SetEventName("enter");
    m_leaveEvent = std::make_unique<ColliderTriggerEvent>();
    m_leaveEvent->SetEventName("leave");
}

void TriggerEventReceiver::OnTriggerEnter(engine::Collider& other) { Raise(m_enterEvent.get(), other); }

void TriggerEventReceiver::OnTriggerExit(engine::Collider& other) { Raise(m_leaveEvent.get(), other); }

void TriggerEventReceiver::Raise(ColliderTriggerEvent* event, engine::Collider& other)
{
    // Set before dispatch so callbacks read this contact's collider. The event is reused: one kept
    // from entering A gives B after B enters.
    event->SetOther(&other);
    OnEvent(event);
}

void TriggerEventReceiver::Reflect(engine::FieldList<TriggerEventReceiver>& fields)
{
    fields.Include<EventCallbackReceiver>();
}

} // namespace Corvane::LuaBindingEvent::AnimationEvent
