// A toggle's selection states and value as the states of two state-action groups.
#include "ui_animation/toggle_sag.h"

#include "ui_animation/selection_state_transition.h"

#include "engine/application.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/transform.h"
#include "engine/ui/toggle_group.h"

#include <fmt/format.h>

namespace Corvane::StateActionGroup {

// Drives two independent groups from one toggle: selection states go to one, the on/off value to
// the other. Awake subscribes to value changes and Start shows the value the toggle begins with.
// The toggle also takes its ToggleGroup from its parent object.
ToggleSAG::ToggleSAG() = default;

ToggleSAG::~ToggleSAG() = default;

void ToggleSAG::Awake()
{
    engine::Toggle::Awake();
    if (!engine::Application::IsPlaying())
        return;
    // The event is the toggle's own, so it never outlives this component.
    OnValueChanged().Add([this](bool on) { ShowValue(on); });
}

void ToggleSAG::OnEnable()
{
    engine::Toggle::OnEnable();
    // Runs on each enable and replaces whatever group was set before, with none if the parent has
    // no ToggleGroup.
    JoinParentGroup();
}

void ToggleSAG::Start()
{
    engine::Toggle::Start();
    ShowValue(GetIsOn());
    // A second try, for a ToggleGroup that was added to the parent after OnEnable ran.
    if (GetGroup() == nullptr)
        JoinParentGroup();
}

void ToggleSAG::DoStateTransition(engine::SelectionState state, bool)
{
    SwitchToSelectionState(*this, m_stateSAG.Get(), state);
}

void ToggleSAG::ShowValue(bool on)
{
    SAG* onOff = m_onOffSAG.Get();
    if (onOff == nullptr) {
        engine::Log::Error(fmt::format("ToggleSAG on \"{0}\" has no on/off SAG; its value is not shown.", GetName()));
        return;
    }
    onOff->Switch(on ? "On" : "Off");
}

void ToggleSAG::JoinParentGroup()
{
    engine::Transform* parent = GetTransform()->GetParent();
    // Only the direct parent is searched, not objects further up.
    SetGroup(parent ? parent->GetGameObject()->GetComponent<engine::ToggleGroup>() : nullptr);
}

void ToggleSAG::Reflect(engine::FieldList<ToggleSAG>& fields)
{
    fields.Include<engine::Toggle>().Add("stateSAG", &ToggleSAG::m_stateSAG).Add("onOffSAG", &ToggleSAG::m_onOffSAG);
}

} // namespace Corvane::StateActionGroup
