// Links in rich text, and clicks routed up the object tree to a receiver.
#pragma once

#include "lua_binding/lua_binding_event_base.h"
#include "lua_binding/lua_binding_timed_events.h"

#include "engine/behaviour.h"
#include "engine/documents/field_list.h"
#include "engine/events/event_handlers.h"
#include "engine/object.h"
#include "engine/ui/rich_text_label.h"

#include <string>
#include <vector>

namespace Corvane::LuaBindingEvent {

// A click on a link of the label raises "OnLinkClick" with the link's id, elsewhere "OnLink" without payload; a press
// is handed to the nearest press-and-hold above. Documents: "linkEvent", "linkClickEvent".
class LuaBindingTextLinkEvent final : public LuaBindingEventBase,
                                      public engine::IPointerClickHandler,
                                      public engine::IPointerDownHandler,
                                      public engine::IPointerUpHandler {
public:
    void OnPointerClick(engine::PointerEventData& eventData) override;
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;
    // From Lua only: "OnLink" with the id of the link under the pointer, or without payload.
    void OnPointerMove(engine::PointerEventData& eventData);
    // From Lua only: "OnLink" without payload.
    void OnPointerExit(engine::PointerEventData& eventData);

    static void Reflect(engine::FieldList<LuaBindingTextLinkEvent>& fields);

protected:
    void Awake() override;

private:
    // The id of the link under the pointer, or nothing.
    LuaUtil::EventPayload LinkUnder(const engine::PointerEventData& eventData) const;

    std::vector<BindingEvent> m_linkEvent;
    std::vector<BindingEvent> m_linkClickEvent;
    engine::Ref<engine::RichTextLabel> m_text;
    engine::Ref<LuaBindingPressAndHoldEvent> m_holderEvent;
};

// Raises every routed event, and OnEvent from Lua, with its whole list; the name only selects the listeners.
// Documents: "event".
class LuaBindingUpwardEventReceiver final : public LuaBindingEventBase {
public:
    void OnEvent(const std::string& eventName, engine::PointerEventData* eventData);

    static void Reflect(engine::FieldList<LuaBindingUpwardEventReceiver>& fields);

private:
    std::vector<BindingEvent> m_event;
};

// Finds the nearest receiver on its object or above at start and again when its parent changes.
class UpwardEventBase : public engine::Behaviour {
public:
    // Nothing without a receiver.
    void RouteEvent(const std::string& eventName, engine::PointerEventData* eventData) const;

protected:
    void Start() override;
    void OnTransformParentChanged() override;

private:
    void FindReceiver();

    engine::Ref<LuaBindingUpwardEventReceiver> m_receiver;
};

// Routes each pointer click as "OnClick".
class UpwardClickEvent final : public UpwardEventBase, public engine::IPointerClickHandler {
public:
    void OnPointerClick(engine::PointerEventData& eventData) override;
};

} // namespace Corvane::LuaBindingEvent
