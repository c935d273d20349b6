// Canvas groups: the walk up the hierarchy that decides interaction and raycasts.
#include "engine/ui/canvas_group.h"

#include "engine/ui/selectable.h"

namespace engine {

namespace {

// Every enabled group from the object up, stopping after one that ignores its parents; false at the first that
// refuses.
template <typename Allows>
bool AllGroupsAllow(const GameObject& object, Allows allows)
{
    // Starts at the object itself, so its own groups count too. With no enabled group on the way
    // up the answer is true.
    for (const Transform* at = object.GetTransform(); at; at = at->GetParent()) {
        for (const CanvasGroup* group : at->GetGameObject()->GetComponents<CanvasGroup>()) {
            if (!group->IsEnabled())
                continue;
            // Asked before the parents are ruled out, so a group that ignores its parents can
            // still refuse.
            if (!allows(*group))
                return false;
            if (group->GetIgnoreParentGroups())
                return true;
        }
    }
    return true;
}

} // namespace

CanvasGroup::CanvasGroup() = default;

CanvasGroup::~CanvasGroup() = default;

void CanvasGroup::SetInteractable(bool interactable)
{
    // An unchanged value returns early, which spares the walk over the whole subtree.
    if (m_interactable == interactable)
        return;
    // Stored before the notification, so a selectable that calls AllowsInteraction while being
    // notified gets the new answer.
    m_interactable = interactable;
    NotifySelectables();
}

void CanvasGroup::SetIgnoreParentGroups(bool ignore)
{
    if (m_ignoreParentGroups == ignore)
        return;
    m_ignoreParentGroups = ignore;
    NotifySelectables();
}

// Disabled groups are skipped in the walk, so switching a group on or off can change the answer
// for everything below it, just as changing its values can.
void CanvasGroup::OnEnable() { NotifySelectables(); }

void CanvasGroup::OnDisable() { NotifySelectables(); }

void CanvasGroup::NotifySelectables()
{
    // Reaches selectables below a nested group that ignores its parents too, although their answer
    // does not depend on this group.
    for (Selectable* selectable : GetGameObject()->GetComponentsInChildren<Selectable>())
        selectable->OnCanvasGroupChanged();
}

bool CanvasGroup::AllowsInteraction(const GameObject& object)
{
    return AllGroupsAllow(object, [](const CanvasGroup& group) { return group.m_interactable; });
}

bool CanvasGroup::AllowsRaycasts(const GameObject& object)
{
    return AllGroupsAllow(object, [](const CanvasGroup& group) { return group.m_blocksRaycasts; });
}

void CanvasGroup::Reflect(FieldList<CanvasGroup>& fields)
{
    fields.Add("alpha", &CanvasGroup::m_alpha)
        .Add("interactable", &CanvasGroup::m_interactable)
        .Add("blocksRaycasts", &CanvasGroup::m_blocksRaycasts)
        .Add("ignoreParentGroups", &CanvasGroup::m_ignoreParentGroups);
}

} // namespace engine
