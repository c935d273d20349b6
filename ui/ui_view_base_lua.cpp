// Lua registration of the view base: showing and hiding views, their state and one-shot events.
#include "ui/ui_view_base.h"

#include "engine_lua/engine_event_lua.h"
#include "engine_lua/engine_lifetime.h"

#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"

#include "lua_interop/interop.h"

namespace Corvane {

// Exposes the view's life cycle to Lua as a class derived from Behaviour. Lua can start a show or
// hide, read the state and add handlers to the four events, but Loop, OnClosed and SetViewStatus
// are protected and stay out of reach. A show begun from Lua therefore ends only when the C++
// subclass calls Loop, and a hide when it calls OnClosed. That is also when the functions passed
// to Show and Hide run.
void RegisterUIViewBase(interop::State& lua)
{
    using UI::UIViewBase;
    using Status = UIViewBase::Status;

    // No factory is given, since UIViewBase is abstract and scripts only meet views that already
    // exist. ViewStatus, Canvas and CanvasGroup have a getter alone and are read-only, while
    // ControlInteractable has a setter too. The events are bound through accessors that return
    // references, so handlers added in Lua join the same one-shot lists that C++ code uses. The
    // header only forward-declares Canvas and CanvasGroup, which is why their own headers are
    // included above.
    interop::Class<UIViewBase, engine::Behaviour>(
        lua, "Corvane.UI.UIViewBase",
        "a UI view: a component that shows and hides its object's canvas through four states")
        .Enum("Status",
              {{"Showing", Status::Showing}, {"Loop", Status::Loop}, {"Hiding", Status::Hiding},
               {"Hidden", Status::Hidden}},
              "Corvane.UI.UIViewBase.Status.Loop: Showing 0 (the show runs), Loop 1 (shown), Hiding 2 (the hide "
              "runs), Hidden 3 (the canvas is off)")
        .Method("Show", &UIViewBase::Show,
                "view:Show([shown]): turns the canvas on, becomes Showing, raises Showing, then starts the show; "
                "shown (a function without arguments, or nil) joins Shown and runs once, when a show ends. Works in "
                "every state; an error in a handler is logged and the others still run")
        .Method("Hide", &UIViewBase::Hide,
                "view:Hide([hidden]): becomes Hiding, raises Hiding, then starts the hide; hidden (a function without "
                "arguments, or nil) joins Hidden and runs once, when a hide ends; the canvas goes off then")
        .Method("SetVisible", &UIViewBase::SetVisible,
                "view:SetVisible(visible): the canvas on or off and the canvas group blocking pointer rays or not; "
                "the state stays; a missing canvas or group is left out with one warning")
        .Property("ViewStatus", &UIViewBase::GetViewStatus,
                  "view.ViewStatus: the state, a Corvane.UI.UIViewBase.Status value; Showing (0) until "
                  "the first change")
        .Property("Canvas", &UIViewBase::GetCanvas,
                  "view.Canvas: the Engine.Canvas on the view's object, found when it woke; nil without")
        .Property("CanvasGroup", &UIViewBase::GetCanvasGroup,
                  "view.CanvasGroup: the Engine.CanvasGroup on the view's object, found when it woke; nil "
                  "without")
        .Property("ControlInteractable", &UIViewBase::GetControlInteractable, &UIViewBase::SetControlInteractable,
                  "view.ControlInteractable: true (the default): the canvas group is interactable in Loop only; "
                  "false: the state leaves the group's interactable flag alone")
        .Event("Showing", &UIViewBase::Showing,
               "view.Showing:Add(fn): fn() runs once, when the next show starts (the canvas already on); the event "
               "is emptied before its handlers run, so one added meanwhile waits for the next show")
        .Event("Shown", &UIViewBase::Shown, "view.Shown:Add(fn): fn() runs once, when the next show ends")
        .Event("Hiding", &UIViewBase::Hiding, "view.Hiding:Add(fn): fn() runs once, when the next hide starts")
        .Event("Hidden", &UIViewBase::Hidden,
               "view.Hidden:Add(fn): fn() runs once, when the next hide ends (the canvas already off)");
}

} // namespace Corvane
