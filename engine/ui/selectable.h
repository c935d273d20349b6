// Selectable: the base of UI controls that can be interacted with; it follows the pointer and the selection into a
// selection state.
#pragma once

#include "engine/behaviour.h"
#include "engine/documents/field_list.h"
#include "engine/events/event_handlers.h"
#include "engine/ui/graphic.h"

namespace engine {

enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    Selectable();
    ~Selectable() override;

    // The control's own setting. Turning it off also gives up the event system's selection.
    bool GetInteractable() const { return m_interactable; }
    void SetInteractable(bool interactable);
    // Its own setting and every canvas group above it (CanvasGroup::AllowsInteraction).
    bool IsInteractable() const;
    Graphic* GetTargetGraphic() const { return m_targetGraphic.Get(); }
    void SetTargetGraphic(Graphic* graphic) { m_targetGraphic = Ref<Graphic>(graphic); }

    // Disabled when not interactable, else Pressed while the left button is down on it, else Selected, else
    // Highlighted while the pointer is over it, else Normal.
    SelectionState GetCurrentSelectionState() const;
    // Makes it the event system's selection.
    void Select();
    // A canvas group above it changed: the state is shown again.
    void OnCanvasGroupChanged();

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;
    void OnSelect() override;
    void OnDeselect() override;

    // "interactable", "targetGraphic". Registered as "Selectable".
    static void Reflect(FieldList<Selectable>& fields);

protected:
    // Called when the state changes, and with instant true when the control is enabled or disabled. The stand-in
    // draws nothing: controls that show their state themselves override it.
    virtual void DoStateTransition(SelectionState state, bool instant) {}

    void OnEnable() override;
    void OnDisable() override;

private:
    void EvaluateAndTransition();

    bool m_interactable = true;
    Ref<Graphic> m_targetGraphic;
    bool m_pointerInside = false;
    bool m_pointerDown = false;
    bool m_hasSelection = false;
    SelectionState m_shownState = SelectionState::Normal;
};

} // namespace engine
