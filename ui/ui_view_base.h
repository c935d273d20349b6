// UIViewBase: the base of every UI view: a four-state life cycle, one-shot events, and the state driving the
// view's canvas and canvas group. Subclasses play the presentations and end them with Loop and OnClosed.
#pragma once

#include "engine/behaviour.h"
#include "engine/documents/field_list.h"
#include "engine/event.h"
#include "engine/object.h"

#include <functional>

namespace engine {
class Canvas;
class CanvasGroup;
} // namespace engine

namespace Corvane::UI {

class UIViewBase : public engine::Behaviour {
public:
    enum class Status { Showing = 0, Loop = 1, Hiding = 2, Hidden = 3 };

    ~UIViewBase() override;

    // Turns the canvas on, becomes Showing, raises Showing, adds `shown` (when set) to Shown, then OnShow. Acts in
    // every state; a second Show before the first has ended starts again, and both callbacks wait in Shown.
    void Show(std::function<void()> shown = {});
    // Becomes Hiding, raises Hiding, adds `hidden` (when set) to Hidden, then OnHide. The canvas goes off only when
    // the hide ends.
    void Hide(std::function<void()> hidden = {});
    // The canvas on or off and the group blocking pointer rays or not; the state stays as it is.
    void SetVisible(bool visible);

    Status GetViewStatus() const { return m_viewStatus; }
    // Found on the view's own object when it wakes; null before that or when the object has none.
    engine::Canvas* GetCanvas() const { return m_canvas.Get(); }
    engine::CanvasGroup* GetCanvasGroup() const { return m_canvasGroup.Get(); }
    // On: the state drives the canvas group's interactable flag (on only in Loop).
    bool GetControlInteractable() const { return m_controlInteractable; }
    void SetControlInteractable(bool control) { m_controlInteractable = control; }

    // One-shot events: each raise empties the event before its handlers run, so every handler runs at most once.
    engine::Event<>& Showing() { return m_showing; }
    engine::Event<>& Shown() { return m_shown; }
    engine::Event<>& Hiding() { return m_hiding; }
    engine::Event<>& Hidden() { return m_hidden; }

    // "ControlInteractable". Views include these fields in their own.
    static void Reflect(engine::FieldList<UIViewBase>& fields);

protected:
    UIViewBase();

    // The wake step: finds the canvas and canvas group and sets the canvas's additional shader channels to none.
    // Subclasses that override it call this first.
    void Awake() override;

    virtual void OnShow() = 0;
    virtual void OnHide() = 0;
    virtual void OnLoop() = 0;

    // The end of a show: becomes Loop, raises Shown, then OnLoop.
    void Loop();
    // The end of a hide: becomes Hidden (the canvas goes off), then raises Hidden.
    virtual void OnClosed();

    // Every state change goes through here. A value outside the enumeration throws ArgumentOutOfRangeException and
    // leaves the state as it was. Hidden turns the canvas off; the others set the group's interactable flag (when
    // ControlInteractable is on).
    void SetViewStatus(Status status);

private:
    enum MissingPart : unsigned { kNoCanvas = 1, kNoCanvasGroup = 2 };
    // Show and Hide after the canvas: the state, the starting event raised, the end callback kept, the presentation.
    void Begin(Status status, engine::Event<>& starting, engine::Event<>& ending, std::function<void()> ended,
               void (UIViewBase::*presentation)());
    // One warning per view and missing component, so a view without one does not flood the log.
    void WarnMissing(MissingPart part);

    engine::Event<> m_showing;
    engine::Event<> m_shown;
    engine::Event<> m_hiding;
    engine::Event<> m_hidden;
    bool m_controlInteractable = true;
    engine::Ref<engine::Canvas> m_canvas;
    engine::Ref<engine::CanvasGroup> m_canvasGroup;
    Status m_viewStatus = Status::Showing;
    unsigned m_warnedMissing = 0;
};

} // namespace Corvane::UI
