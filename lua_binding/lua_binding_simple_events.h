// The simple members of the event family: each turns one engine input into a named event through the base.
#pragma once

#include "lua_binding/lua_binding_event_base.h"

#include "engine/documents/field_list.h"
#include "engine/event.h"
#include "engine/events/event_handlers.h"
#include "engine/object.h"
#include "engine/ui/button.h"
#include "engine/ui/toggle.h"

#include <vector>

namespace Corvane::LuaBindingEvent {

// "OnClick" from the click of the button on the same object, without payload. Documents: "clickEvent".
class LuaBindingClickEvent final : public LuaBindingEventBase {
public:
    // The button's click; also reachable from Lua.
    void OnClick();

    static void Reflect(engine::FieldList<LuaBindingClickEvent>& fields);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    std::vector<BindingEvent> m_clickEvent;
    engine::Ref<engine::Button> m_button;
    engine::CallbackToken m_subscription = 0;
};

// "OnClick" from a pointer click on the object, without payload. Documents: "clickEvent".
class LuaBindingFingerClickEvent final : public LuaBindingEventBase, public engine::IPointerClickHandler {
public:
    void OnPointerClick(engine::PointerEventData& eventData) override;

    static void Reflect(engine::FieldList<LuaBindingFingerClickEvent>& fields);

private:
    std::vector<BindingEvent> m_clickEvent;
};

// "OnBeginDrag", "OnDrag", "OnEndDrag" with the pointer data. Documents: "dragStartEvent", "dragEvent",
// "dragEndEvent".
class LuaBindingDragEvent final : public LuaBindingEventBase,
                                  public engine::IBeginDragHandler,
                                  public engine::IDragHandler,
                                  public engine::IEndDragHandler {
public:
    void OnBeginDrag(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;
    void OnEndDrag(engine::PointerEventData& eventData) override;

    static void Reflect(engine::FieldList<LuaBindingDragEvent>& fields);

private:
    std::vector<BindingEvent> m_dragStartEvent;
    std::vector<BindingEvent> m_dragEvent;
    std::vector<BindingEvent> m_dragEndEvent;
};

// "OnEnter", "OnExit" with the pointer data, only off mobile platforms (touches do not hover). Documents:
// "enterEvent", "exitEvent".
class LuaBindingEnterLeaveEvent final : public LuaBindingEventBase,
                                        public engine::IPointerEnterHandler,
                                        public engine::IPointerExitHandler {
public:
    void OnPointerEnter(engine::PointerEventData& eventData) override;
    void OnPointerExit(engine::PointerEventData& eventData) override;

    static void Reflect(engine::FieldList<LuaBindingEnterLeaveEvent>& fields);

private:
    std::vector<BindingEvent> m_enterEvent;
    std::vector<BindingEvent> m_exitEvent;
};

// "OnCheck" with the toggle's new state, from the toggle on the same object. Documents: "checkEvent".
class LuaBindingToggleEvent final : public LuaBindingEventBase {
public:
    void OnValueChanged(bool isOn);

    static void Reflect(engine::FieldList<LuaBindingToggleEvent>& fields);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    std::vector<BindingEvent> m_checkEvent;
    engine::Ref<engine::Toggle> m_toggle;
    engine::CallbackToken m_subscription = 0;
};

// "OnDown", "OnUp", "OnDrag" with the pointer data. Documents: "downEvent", "upEvent", "moveEvent".
class LuaBindingUpDownMoveEvent final : public LuaBindingEventBase,
                                        public engine::IPointerDownHandler,
                                        public engine::IPointerUpHandler,
                                        public engine::IDragHandler {
public:
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;

    static void Reflect(engine::FieldList<LuaBindingUpDownMoveEvent>& fields);

private:
    std::vector<BindingEvent> m_downEvent;
    std::vector<BindingEvent> m_upEvent;
    std::vector<BindingEvent> m_moveEvent;
};

} // namespace Corvane::LuaBindingEvent
