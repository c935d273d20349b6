// The timed event components: long tap and press-and-hold.
#include "lua_binding/lua_binding_timed_events.h"

#include "lua_binding/mobile_platform.h"

#include "engine/documents/instantiate.h"
#include "engine/events/pointer_event_data.h"
#include "engine/rect_transform.h"
#include "engine/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform_utility.h"

#include <algorithm>

namespace Corvane::LuaBindingEvent {

// Measures how long a pointer stays down and raises events from it, in two ways. The long tap
// stores the time of the press and compares it with the clock in Update and at release;
// press-and-hold adds up frame times in Update while m_pressed is set. In both, the press sets a
// flag that is cleared before the timed event is raised, which limits a press to one such event.
// Starting a drag clears the flag too.
float LuaBindingClickLongTapEvent::Held() const { return engine::Time::GetTime() - m_downTime; }

void LuaBindingClickLongTapEvent::OnPointerDown(engine::PointerEventData&)
{
    m_downTime = engine::Time::GetTime();
    m_down = true;
}

void LuaBindingClickLongTapEvent::Update()
{
    // With the default of 1.0, a press at 10.0 fires in the first frame later than 11.0. Clearing
    // m_down first keeps the following frames from firing again.
    if (m_down && Held() > LongTapTime) {
        m_down = false;
        TriggerPointerEvent("OnLongTap", m_longTapEvent, {});
    }
}

void LuaBindingClickLongTapEvent::OnPointerUp(engine::PointerEventData& eventData)
{
    // After a long tap m_down is already false, so the release that follows it ends here and
    // raises no click, unless the pointer is dragging.
    if (!m_down && !eventData.IsDragging())
        return;
    // A press at 10.0 released at 10.4 gives 0.4, below the default 1.0, and counts as a click.
    if (Held() < LongTapTime) {
        m_down = false;
        TriggerPointerEvent("OnClick", m_clickEvent, &eventData);
    }
}

void LuaBindingClickLongTapEvent::OnBeginDrag(engine::PointerEventData& eventData)
{
    // A drag ends the wait for the long tap, so scrolling with the finger held down does not raise
    // it.
    m_down = false;
    // This component receives the drag itself, so the scroll rect moves only if begin, drag and
    // end are all passed on. With no scroll rect set the drag goes no further.
    if (engine::ScrollRect* scrollRect = m_scrollRect.Get())
        scrollRect->OnBeginDrag(eventData);
}

void LuaBindingClickLongTapEvent::OnDrag(engine::PointerEventData& eventData)
{
    if (engine::ScrollRect* scrollRect = m_scrollRect.Get())
        scrollRect->OnDrag(eventData);
}

void LuaBindingClickLongTapEvent::OnEndDrag(engine::PointerEventData& eventData)
{
    if (engine::ScrollRect* scrollRect = m_scrollRect.Get())
        scrollRect->OnEndDrag(eventData);
}

void LuaBindingClickLongTapEvent::Reflect(engine::FieldList<LuaBindingClickLongTapEvent>& fields)
{
    fields.Add("longTapEvent", &LuaBindingClickLongTapEvent::m_longTapEvent)
        .Add("clickEvent", &LuaBindingClickLongTapEvent::m_clickEvent)
        .Add("longTapTime", &LuaBindingClickLongTapEvent::LongTapTime)
        .Add("scrollRect", &LuaBindingClickLongTapEvent::m_scrollRect);
}

void LuaBindingPressAndHoldEvent::Awake()
{
    // The effect is optional: without it both references stay empty and the hold is timed just the
    // same. The instance belongs to this component, which destroys it in OnDestroy.
    if (const engine::GameObject* effect = m_pressFX.Get()) {
        engine::GameObject* instance = engine::Instantiate(*effect);
        instance->SetActive(false);
        m_progressFxGo = engine::Ref<engine::GameObject>(instance);
        m_progressImg = engine::Ref<engine::Image>(instance->GetComponent<engine::Image>());
    }
    // The click replaces the timed press off mobile, where OnPointerDown returns at once;
    // subscribing on mobile too would add an "OnHold" for a plain click.
    if (!IsMobilePlatform() && !m_ignoreOnDesktop) {
        if (engine::Button* button = GetGameObject()->GetComponent<engine::Button>()) {
            m_button = engine::Ref<engine::Button>(button);
            m_subscription = button->OnClick().Add([this] { TriggerPointerEvent("OnHold", m_holdEvent, {}); });
        }
    }
}

void LuaBindingPressAndHoldEvent::OnDestroy()
{
    if (engine::Button* button = m_button.Get())
        button->OnClick().Remove(m_subscription);
    if (engine::GameObject* effect = m_progressFxGo.Get())
        engine::Object::Destroy(effect);
}

void LuaBindingPressAndHoldEvent::SetPressed(bool pressed)
{
    m_pressed = pressed;
    // Only hiding happens here; showing is left to Update, once the delay has passed.
    if (!pressed)
        ShowEffect(false);
}

void LuaBindingPressAndHoldEvent::ShowEffect(bool shown) const
{
    if (engine::GameObject* effect = m_progressFxGo.Get())
        effect->SetActive(shown);
}

void LuaBindingPressAndHoldEvent::OnPointerDown(engine::PointerEventData& eventData)
{
    if (!IsMobilePlatform())
        return;
    // The sum must restart at zero, or time from an earlier, cancelled press would shorten this
    // one.
    m_timeLast = 0.0f;
    m_pressed = true;
    PlaceEffect(eventData);
}

void LuaBindingPressAndHoldEvent::PlaceEffect(engine::PointerEventData& eventData) const
{
    engine::GameObject* effect = m_progressFxGo.Get();
    const engine::GameObject* under = eventData.GetPointerCurrentRaycast().GetGameObject();
    // The canvas is looked up from the object under the pointer, so the effect lands on the canvas
    // that was pressed. If nothing was hit, the effect stays where it was.
    engine::Canvas* canvas = under ? engine::Canvas::FindCanvas(*under) : nullptr;
    if (effect == nullptr || canvas == nullptr)
        return;
    auto* canvasRect = dynamic_cast<engine::RectTransform*>(canvas->GetGameObject()->GetTransform());
    engine::Vector2 point;
    if (canvasRect == nullptr ||
        !engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(*canvasRect, eventData.GetPressPosition(),
                                                                          eventData.GetPressEventCamera(), point))
        return;
    // Parent first: the point is in the canvas rectangle's local space and means nothing under
    // another parent.
    effect->GetTransform()->SetParent(canvasRect, false);
    effect->GetTransform()->SetLocalPosition(engine::Vector3(point.x, point.y, 0.0f));
}

void LuaBindingPressAndHoldEvent::Update()
{
    if (!m_pressed)
        return;
    const float previous = m_timeLast;
    m_timeLast += engine::Time::GetDeltaTime();
    if (m_timeLast < m_holdDelay)
        return;
    // True only in the frame that crosses the delay, so the effect is switched on once per press.
    if (previous < m_holdDelay)
        ShowEffect(true);
    // With the defaults of 1.5 and 1.5, a sum of 2.25 gives (2.25 - 1.5) / 1.5 = 0.5, a
    // half-filled image; the event follows once the sum exceeds 3.0.
    const float progress = (m_timeLast - m_holdDelay) / m_holdDuration;
    if (engine::Image* image = m_progressImg.Get())
        image->SetFillAmount(std::min(progress, 1.0f));
    if (progress > 1.0f) {
        // The press is ended before listeners run, so the next Update returns early and "OnHold"
        // is not repeated while the finger stays down.
        SetPressed(false);
        if (engine::GameObject* effect = m_progressFxGo.Get())
            effect->GetTransform()->SetParent(nullptr, false);
        TriggerPointerEvent("OnHold", m_holdEvent, {});
    }
}

void LuaBindingPressAndHoldEvent::OnPointerUp(engine::PointerEventData&) { SetPressed(false); }

void LuaBindingPressAndHoldEvent::OnBeginDrag(engine::PointerEventData&) { SetPressed(false); }

void LuaBindingPressAndHoldEvent::Reflect(engine::FieldList<LuaBindingPressAndHoldEvent>& fields)
{
    fields.Add("holdDelay", &LuaBindingPressAndHoldEvent::m_holdDelay)
        .Add("holdDuration", &LuaBindingPressAndHoldEvent::m_holdDuration)
        .Add("pressFX", &LuaBindingPressAndHoldEvent::m_pressFX)
        .Add("holdEvent", &LuaBindingPressAndHoldEvent::m_holdEvent)
        .Add("ignoreOnDesktop", &LuaBindingPressAndHoldEvent::m_ignoreOnDesktop);
}

} // namespace Corvane::LuaBindingEvent
