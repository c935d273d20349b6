// The behaviour that shows or hides one engine object, and its record.
#pragma once

#include "ui_animation/sag_behaviour.h"

#include "engine/game_object.h"
#include "engine/object.h"

namespace Corvane::StateActionGroup::Behaviour {

// Start has the record set the object active or inactive; it is complete at once. Documents:
// {"type": "GameObjectActiveBehaviour", "Id": 1, "GOToActive": {"ref": id}}.
class GameObjectActiveBehaviour final : public BehaviourBase {
public:
    GameObjectActiveBehaviour() = default;
    GameObjectActiveBehaviour(int id, engine::GameObject* target);

    void Start() override;
    void Exit() override {}
    bool Complete() const override { return true; }

    engine::Ref<engine::GameObject> GOToActive;

    // The BehaviourBase fields and "GOToActive".
    static void Reflect(engine::FieldList<GameObjectActiveBehaviour>& fields);
};

// Documents: {"type": "GameObjectActiveBehaviourData", "targetId": 1, "active": true}.
class GameObjectActiveBehaviourData final : public BehaviourDataBase {
public:
    GameObjectActiveBehaviourData() = default;
    GameObjectActiveBehaviourData(int targetId, bool active);

    bool GetActive() const { return m_active; }

    // Sets the behaviour's GOToActive active or inactive (nothing when it has none).
    void ApplyToBehaviour(BehaviourBase& behaviour) override;

    // The BehaviourDataBase fields and "active".
    static void Reflect(engine::FieldList<GameObjectActiveBehaviourData>& fields);

private:
    bool m_active = false;
};

} // namespace Corvane::StateActionGroup::Behaviour
