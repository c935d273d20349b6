// CanvasGroup: alpha, interactability and raycast blocking for a UI object and everything below it.
#pragma once

#include "engine/behaviour.h"
#include "engine/documents/field_list.h"

namespace engine {

class CanvasGroup final : public Behaviour {
public:
    CanvasGroup();
    ~CanvasGroup() override;

    float GetAlpha() const { return m_alpha; }
    void SetAlpha(float alpha) { m_alpha = alpha; }
    bool GetInteractable() const { return m_interactable; }
    void SetInteractable(bool interactable);
    bool GetBlocksRaycasts() const { return m_blocksRaycasts; }
    void SetBlocksRaycasts(bool blocks) { m_blocksRaycasts = blocks; }
    // Groups above this one count for nothing below it.
    bool GetIgnoreParentGroups() const { return m_ignoreParentGroups; }
    void SetIgnoreParentGroups(bool ignore);

    // Whether the enabled groups on the object and its parents (up to and including the first that ignores its
    // parents) all allow interaction, and all let raycasts through.
    static bool AllowsInteraction(const GameObject& object);
    static bool AllowsRaycasts(const GameObject& object);

    // "alpha", "interactable", "blocksRaycasts", "ignoreParentGroups". Registered as "CanvasGroup".
    static void Reflect(FieldList<CanvasGroup>& fields);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // Selectables below show their new state at once.
    void NotifySelectables();

    float m_alpha = 1.0f;
    bool m_interactable = true;
    bool m_blocksRaycasts = true;
    bool m_ignoreParentGroups = false;
};

} // namespace engine
