// Button: a selectable that raises its click event when clicked while interactable.
#pragma once

#include "engine/event.h"
#include "engine/ui/selectable.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
public:
    Button();
    ~Button() override;

    // Raised by a left click while the button is active and interactable.
    Event<>& OnClick() { return m_onClick; }

    void OnPointerClick(PointerEventData& eventData) override;

    // The Selectable fields. Registered as "Button".
    static void Reflect(FieldList<Button>& fields);

private:
    Event<> m_onClick;
};

} // namespace engine
