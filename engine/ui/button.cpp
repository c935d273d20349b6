// Button: clicks become its click event.
#include "engine/ui/button.h"

#include "engine/events/pointer_event_data.h"

namespace engine {

// Turns a left click into a call of the click event if the button is active, enabled and
// interactable at that moment; other clicks are dropped.
Button::Button() = default;

Button::~Button() = default;

void Button::OnPointerClick(PointerEventData& eventData)
{
    if (eventData.GetButton() != PointerButton::Left || !IsActiveAndEnabled() || !IsInteractable())
        return;
    m_onClick.Invoke();
}

void Button::Reflect(FieldList<Button>& fields) { fields.Include<Selectable>(); }

} // namespace engine
