// Event components with timing: a long tap beside the click, and press-and-hold with a progress effect.
#pragma once

#include "lua_binding/lua_binding_event_base.h"

#include "engine/documents/field_list.h"
#include "engine/events/event_handlers.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_rect.h"

#include <vector>

namespace Corvane::LuaBindingEvent {

// "OnLongTap" once the press has lasted longer than LongTapTime (game time), else "OnClick" with the pointer data at
// a quicker release; drags go on to ScrollRect. Documents: "longTapEvent", "clickEvent", "longTapTime",
// "scrollRect".
class LuaBindingClickLongTapEvent final : public LuaBindingEventBase,
                                          public engine::IPointerDownHandler,
                                          public engine::IPointerUpHandler,
                                          public engine::IBeginDragHandler,
                                          public engine::IDragHandler,
                                          public engine::IEndDragHandler {
public:
    float LongTapTime = 1.0f;
    engine::ScrollRect* GetScrollRect() const { return m_scrollRect.Get(); }
    void SetScrollRect(engine::ScrollRect* scrollRect) { m_scrollRect = engine::Ref<engine::ScrollRect>(scrollRect); }

    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;
    void OnBeginDrag(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;
    void OnEndDrag(engine::PointerEventData& eventData) override;

    static void Reflect(engine::FieldList<LuaBindingClickLongTapEvent>& fields);

protected:
    void Update() override;

private:
    float Held() const;

    std::vector<BindingEvent> m_longTapEvent;
    std::vector<BindingEvent> m_clickEvent;
    engine::Ref<engine::ScrollRect> m_scrollRect;
    float m_downTime = 0.0f;
    bool m_down = false;
};

// "OnHold" after the press has lasted holdDelay + holdDuration (frame time) on mobile platforms, with a progress
// effect shown from holdDelay on; off mobile platforms a click of the button on the object raises it at once, unless
// ignoreOnDesktop. Releasing or dragging cancels. Documents: "holdDelay", "holdDuration", "pressFX", "holdEvent",
// "ignoreOnDesktop".
class LuaBindingPressAndHoldEvent final : public LuaBindingEventBase,
                                          public engine::IBeginDragHandler,
                                          public engine::IPointerDownHandler,
                                          public engine::IPointerUpHandler {
public:
    bool GetPressed() const { return m_pressed; }
    // False also hides the effect.
    void SetPressed(bool pressed);

    void OnBeginDrag(engine::PointerEventData& eventData) override;
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;

    static void Reflect(engine::FieldList<LuaBindingPressAndHoldEvent>& fields);

protected:
    // Not the base's: this component has no selectable gate.
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void ShowEffect(bool shown) const;
    void PlaceEffect(engine::PointerEventData& eventData) const;

    float m_holdDelay = 1.5f;
    float m_holdDuration = 1.5f;
    engine::Ref<engine::GameObject> m_pressFX;
    engine::Ref<engine::GameObject> m_progressFxGo;
    engine::Ref<engine::Image> m_progressImg;
    std::vector<BindingEvent> m_holdEvent;
    bool m_ignoreOnDesktop = false;
    bool m_pressed = false;
    float m_timeLast = 0.0f;
    engine::Ref<engine::Button> m_button;
    engine::CallbackToken m_subscription = 0;
};

} // namespace Corvane::LuaBindingEvent
