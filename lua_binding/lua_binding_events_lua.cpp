// Lua registration of the event components: the listener protocol of the base and each component's handlers.
#include "lua_binding/lua_binding_link_events.h"
#include "lua_binding/lua_binding_simple_events.h"
#include "lua_binding/lua_binding_timed_events.h"

#include "engine_lua/engine_lifetime.h"

#include "lua_interop/interop.h"

#include "engine/events/pointer_event_data.h"

namespace Corvane {

// Makes the event components usable from Lua: each interop::Class call ties a C++ type and its
// base to a Lua-visible name, then adds handlers and properties. The listener protocol is bound
// once, on LuaBindingEventBase, and the components deriving from it add just their own members. A
// second, smaller family derives from UpwardEventBase and passes events on to a receiver instead
// of raising them itself. The handlers bound here are the C++ methods themselves, so a script's
// call runs the same code as a call from the engine.
void RegisterLuaBindingEvents(interop::State& lua)
{
    using namespace LuaBindingEvent;
    using engine::PointerEventData;

    // Listeners are integer ids and not Lua functions: the component stores the id and hands it
    // back through the service's Dispatch, so the functions stay on the Lua side. BindEvent and
    // UnbindEvent belong to the class, since the handles behind them are static. A script that
    // copies either into a local before TakeService has run keeps nil, so they are best read at
    // the time of use.
    interop::Class<LuaBindingEventBase, engine::Behaviour>(lua, "Corvane.LuaBindingEvent.LuaBindingEventBase",
                                                           "the base of the components that raise events to Lua")
        .Method("AddEventListener", &LuaBindingEventBase::AddEventListener,
                "component:AddEventListener(eventName, id): the listener id joins at the next event of this component")
        .Method("RemoveEventListener", &LuaBindingEventBase::RemoveEventListener,
                "component:RemoveEventListener(eventName, id): forgets that registration")
        .StaticProperty("BindEvent", &LuaBindingEventBase::BindEvent,
                        "LuaBindingEventBase.BindEvent (read-only): the event service's AddEventListener, or nil")
        .StaticProperty("UnbindEvent", &LuaBindingEventBase::UnbindEvent,
                        "LuaBindingEventBase.UnbindEvent (read-only): the event service's RemoveEventListener, or nil");

    // OnClick takes no argument, unlike the pointer handlers below, so a script can raise it
    // without having pointer data at hand.
    interop::Class<LuaBindingClickEvent, LuaBindingEventBase>(lua, "Corvane.LuaBindingEvent.LuaBindingClickEvent",
                                                              "\"OnClick\" from the button on its object")
        .Method("OnClick", &LuaBindingClickEvent::OnClick, "component:OnClick(): raises \"OnClick\"");
    // The event name matches that of LuaBindingClickEvent, but lists are kept per component: an id
    // added to one of the two is not called when the other raises "OnClick".
    interop::Class<LuaBindingFingerClickEvent, LuaBindingEventBase>(
        lua, "Corvane.LuaBindingEvent.LuaBindingFingerClickEvent", "\"OnClick\" from a pointer click")
        .Method("OnPointerClick", &LuaBindingFingerClickEvent::OnPointerClick,
                "component:OnPointerClick(pointerData): raises \"OnClick\"");
    // Listener lists are keyed by event name, so a script that follows a whole drag registers its
    // id under each of the three names, and removes it from each as well.
    interop::Class<LuaBindingDragEvent, LuaBindingEventBase>(lua, "Corvane.LuaBindingEvent.LuaBindingDragEvent",
                                                             "\"OnBeginDrag\", \"OnDrag\", \"OnEndDrag\"")
        .Method("OnBeginDrag", &LuaBindingDragEvent::OnBeginDrag, "component:OnBeginDrag(pointerData): handles the pointer event as the event system would hand it over")
        .Method("OnDrag", &LuaBindingDragEvent::OnDrag, "component:OnDrag(pointerData): handles the pointer event as the event system would hand it over")
        .Method("OnEndDrag", &LuaBindingDragEvent::OnEndDrag, "component:OnEndDrag(pointerData): handles the pointer event as the event system would hand it over");
    // The registration has no platform condition: both methods can be called from Lua everywhere,
    // even where the description says the events do not come.
    interop::Class<LuaBindingEnterLeaveEvent, LuaBindingEventBase>(
        lua, "Corvane.LuaBindingEvent.LuaBindingEnterLeaveEvent", "\"OnEnter\" and \"OnExit\" off mobile platforms")
        .Method("OnPointerEnter", &LuaBindingEnterLeaveEvent::OnPointerEnter, "component:OnPointerEnter(pointerData): handles the pointer event as the event system would hand it over")
        .Method("OnPointerExit", &LuaBindingEnterLeaveEvent::OnPointerExit, "component:OnPointerExit(pointerData): handles the pointer event as the event system would hand it over");
    // Handler and event are named differently. A listener registers for "OnCheck"; an id added
    // under "OnValueChanged" would sit in a list that this event does not reach.
    interop::Class<LuaBindingToggleEvent, LuaBindingEventBase>(lua, "Corvane.LuaBindingEvent.LuaBindingToggleEvent",
                                                               "\"OnCheck\" from the toggle on its object")
        .Method("OnValueChanged", &LuaBindingToggleEvent::OnValueChanged,
                "component:OnValueChanged(isOn): raises \"OnCheck\" with isOn");
    // "OnDrag" is also a name of LuaBindingDragEvent. With both components on one object, each
    // walks its own listeners, so a script has to add its id to the component it means.
    interop::Class<LuaBindingUpDownMoveEvent, LuaBindingEventBase>(
        lua, "Corvane.LuaBindingEvent.LuaBindingUpDownMoveEvent", "\"OnDown\", \"OnUp\" and \"OnDrag\"")
        .Method("OnPointerDown", &LuaBindingUpDownMoveEvent::OnPointerDown, "component:OnPointerDown(pointerData): handles the pointer event as the event system would hand it over")
        .Method("OnPointerUp", &LuaBindingUpDownMoveEvent::OnPointerUp, "component:OnPointerUp(pointerData): handles the pointer event as the event system would hand it over")
        .Method("OnDrag", &LuaBindingUpDownMoveEvent::OnDrag, "component:OnDrag(pointerData): handles the pointer event as the event system would hand it over");
    // Down and up work as a pair, since the length of the press decides the event. With the
    // default LongTapTime of 1, a press of 0.4 seconds gives "OnClick" and one of 1.5 seconds
    // gives "OnLongTap". ScrollRect has a setter, so a script can change the target of the drags
    // at run time.
    interop::Class<LuaBindingClickLongTapEvent, LuaBindingEventBase>(
        lua, "Corvane.LuaBindingEvent.LuaBindingClickLongTapEvent", "\"OnLongTap\" for a long press, else \"OnClick\"")
        .Property("LongTapTime", &LuaBindingClickLongTapEvent::LongTapTime,
                  "component.LongTapTime: seconds of game time a press lasts to be a long tap (default 1)")
        .Property("ScrollRect", &LuaBindingClickLongTapEvent::GetScrollRect, &LuaBindingClickLongTapEvent::SetScrollRect,
                  "component.ScrollRect: the scroll view that receives the drags, or nil")
        .Method("OnPointerDown", &LuaBindingClickLongTapEvent::OnPointerDown, "component:OnPointerDown(pointerData): handles the pointer event as the event system would hand it over")
        .Method("OnPointerUp", &LuaBindingClickLongTapEvent::OnPointerUp, "component:OnPointerUp(pointerData): handles the pointer event as the event system would hand it over")
        .Method("OnBeginDrag", &LuaBindingClickLongTapEvent::OnBeginDrag, "component:OnBeginDrag(pointerData): handles the pointer event as the event system would hand it over")
        .Method("OnDrag", &LuaBindingClickLongTapEvent::OnDrag, "component:OnDrag(pointerData): handles the pointer event as the event system would hand it over")
        .Method("OnEndDrag", &LuaBindingClickLongTapEvent::OnEndDrag, "component:OnEndDrag(pointerData): handles the pointer event as the event system would hand it over");
    // Pressed can be written because a hold may be ended from outside: LuaBindingTextLinkEvent
    // clears it when the pointer is released over its label, and a script can do the same.
    interop::Class<LuaBindingPressAndHoldEvent, LuaBindingEventBase>(
        lua, "Corvane.LuaBindingEvent.LuaBindingPressAndHoldEvent", "\"OnHold\" after a press held long enough")
        .Property("Pressed", &LuaBindingPressAndHoldEvent::GetPressed, &LuaBindingPressAndHoldEvent::SetPressed,
                  "component.Pressed: whether a hold is under way; false cancels it and hides the effect")
        .Method("OnPointerDown", &LuaBindingPressAndHoldEvent::OnPointerDown, "component:OnPointerDown(pointerData): handles the pointer event as the event system would hand it over")
        .Method("OnPointerUp", &LuaBindingPressAndHoldEvent::OnPointerUp, "component:OnPointerUp(pointerData): handles the pointer event as the event system would hand it over")
        .Method("OnBeginDrag", &LuaBindingPressAndHoldEvent::OnBeginDrag, "component:OnBeginDrag(pointerData): handles the pointer event as the event system would hand it over");
    // OnPointerDown and OnPointerUp raise nothing on this component. They act on the
    // LuaBindingPressAndHoldEvent found at wake and do nothing when there is none, so listeners
    // for the hold belong on that component.
    interop::Class<LuaBindingTextLinkEvent, LuaBindingEventBase>(
        lua, "Corvane.LuaBindingEvent.LuaBindingTextLinkEvent", "\"OnLinkClick\" and \"OnLink\" from a rich-text label")
        .Method("OnPointerClick", &LuaBindingTextLinkEvent::OnPointerClick, "component:OnPointerClick(pointerData): handles the pointer event as the event system would hand it over")
        .Method("OnPointerDown", &LuaBindingTextLinkEvent::OnPointerDown, "component:OnPointerDown(pointerData): handles the pointer event as the event system would hand it over")
        .Method("OnPointerUp", &LuaBindingTextLinkEvent::OnPointerUp, "component:OnPointerUp(pointerData): handles the pointer event as the event system would hand it over")
        .Method("OnPointerMove", &LuaBindingTextLinkEvent::OnPointerMove,
                "component:OnPointerMove(pointerData): \"OnLink\" with the id of the link under the pointer, or nil")
        .Method("OnPointerExit", &LuaBindingTextLinkEvent::OnPointerExit,
                "component:OnPointerExit(pointerData): \"OnLink\" without payload");
    // The event name is an argument here, so a script can raise a name of its own. OnEvent with
    // "OnOpen" runs all the configured methods, whatever the name, and then only the listeners
    // added under "OnOpen".
    interop::Class<LuaBindingUpwardEventReceiver, LuaBindingEventBase>(
        lua, "Corvane.LuaBindingEvent.LuaBindingUpwardEventReceiver", "receives events routed up the object tree")
        .Method("OnEvent", &LuaBindingUpwardEventReceiver::OnEvent,
                "receiver:OnEvent(eventName, pointerData): raises the name with the receiver's whole list");
    // The base is engine::Behaviour, so this family has no AddEventListener and no list of its
    // own; a script registers on the receiver that the events are routed to.
    interop::Class<UpwardEventBase, engine::Behaviour>(lua, "Corvane.LuaBindingEvent.RoutedEvent.UpwardEventBase",
                                                       "routes events to the nearest receiver above");
    // No method is bound, so a script cannot start a click through this class; it can call OnEvent
    // on the receiver instead. A receiver hears "OnClick" from all the components routed to it and
    // needs the payload to tell them apart.
    interop::Class<UpwardClickEvent, UpwardEventBase>(lua, "Corvane.LuaBindingEvent.RoutedEvent.UpwardClickEvent",
                                                      "routes each pointer click as \"OnClick\"");
}

} // namespace Corvane
