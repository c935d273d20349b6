// UIViewBase: the life cycle's steps and the state's effect on the canvas and canvas group.
#include "ui/ui_view_base.h"

#include "core/errors.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"

#include <fmt/format.h>

#include <utility>

namespace Corvane::UI {

// Drives a view through its show and hide. Show and Hide share Begin, which sets the state, raises
// the starting event, stores the callback and calls the subclass's presentation. The subclass
// later calls Loop or OnClosed, which sets the next state and raises the ending event.
// SetViewStatus carries each state over to the canvas and the canvas group.
UIViewBase::UIViewBase() = default;

UIViewBase::~UIViewBase() = default;

void UIViewBase::Reflect(engine::FieldList<UIViewBase>& fields)
{
    fields.Add("ControlInteractable", &UIViewBase::m_controlInteractable);
}

void UIViewBase::Awake()
{
    m_canvasGroup = engine::Ref<engine::CanvasGroup>(GetGameObject()->GetComponent<engine::CanvasGroup>());
    m_canvas = engine::Ref<engine::Canvas>(GetGameObject()->GetComponent<engine::Canvas>());
    if (engine::Canvas* canvas = m_canvas.Get())
        canvas->SetAdditionalShaderChannels(engine::AdditionalCanvasShaderChannels::None);
}

void UIViewBase::Show(std::function<void()> shown)
{
    // The canvas goes on before Begin, so handlers of Showing already find it enabled.
    if (engine::Canvas* canvas = m_canvas.Get())
        canvas->SetEnabled(true);
    Begin(Status::Showing, m_showing, m_shown, std::move(shown), &UIViewBase::OnShow);
}

void UIViewBase::Hide(std::function<void()> hidden)
{
    Begin(Status::Hiding, m_hiding, m_hidden, std::move(hidden), &UIViewBase::OnHide);
}

void UIViewBase::Begin(Status status, engine::Event<>& starting, engine::Event<>& ending, std::function<void()> ended,
                       void (UIViewBase::*presentation)())
{
    SetViewStatus(status);
    // A handler may destroy the view at once; nothing of it may be touched after that.
    const engine::Ref<UIViewBase> self(this);
    starting.InvokeAndClear();
    if (!self)
        return;
    // The callback joins only after the starting event has run, so if a handler destroys the view,
    // the callback is dropped and never called.
    ending.Add(std::move(ended));
    (this->*presentation)();
}

void UIViewBase::Loop()
{
    SetViewStatus(Status::Loop);
    // The same guard as in Begin: a Shown handler may destroy the view, and OnLoop must not run on
    // it then.
    const engine::Ref<UIViewBase> self(this);
    m_shown.InvokeAndClear();
    if (self)
        OnLoop();
}

void UIViewBase::OnClosed()
{
    SetViewStatus(Status::Hidden);
    // Raised last, after the canvas is off. The view isn't touched afterwards, so a handler may
    // destroy it without a guard here.
    m_hidden.InvokeAndClear();
}

void UIViewBase::SetVisible(bool visible)
{
    if (engine::Canvas* canvas = m_canvas.Get())
        canvas->SetEnabled(visible);
    else
        WarnMissing(kNoCanvas);
    if (engine::CanvasGroup* group = m_canvasGroup.Get())
        group->SetBlocksRaycasts(visible);
    else
        WarnMissing(kNoCanvasGroup);
}

void UIViewBase::SetViewStatus(Status status)
{
    const int value = static_cast<int>(status);
    if (value < static_cast<int>(Status::Showing) || value > static_cast<int>(Status::Hidden))
        throw ArgumentOutOfRangeException(
            fmt::format("The view status {0} is not one of Showing 0, Loop 1, Hiding 2, Hidden 3", value));
    m_viewStatus = status;
    // Hidden leaves the group's interactable flag as the previous state set it; after a Hide with
    // control on, that is off.
    if (status == Status::Hidden) {
        if (engine::Canvas* canvas = m_canvas.Get())
            canvas->SetEnabled(false);
        return;
    }
    // The flag is read only at a state change, so switching control on takes effect with the next
    // one.
    if (!m_controlInteractable)
        return;
    if (engine::CanvasGroup* group = m_canvasGroup.Get())
        group->SetInteractable(status == Status::Loop);
    else
        WarnMissing(kNoCanvasGroup);
}

void UIViewBase::WarnMissing(MissingPart part)
{
    // Each missing part has its own bit: 1 after the canvas warning, 3 once the group has been
    // reported too.
    if ((m_warnedMissing & part) != 0)
        return;
    m_warnedMissing |= part;
    engine::Log::Warning(fmt::format("The view {0} has no {1} on its object; it is left out", GetName(),
                                     part == kNoCanvas ? "Canvas" : "CanvasGroup"));
}

} // namespace Corvane::UI
