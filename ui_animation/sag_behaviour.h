// The two halves of a state-action group: behaviours (running pieces of presentation) and the data records that
// configure one behaviour for one state.
#pragma once

#include "engine/documents/field_list.h"

#include <memory>

namespace Corvane::StateActionGroup {

namespace Behaviour {
class BehaviourBase;
} // namespace Behaviour

// A record of one state for one behaviour.
class IBehaviourData {
public:
    virtual ~IBehaviourData() = default;
    // Configures `behaviour` as this state wants it; a behaviour of another kind is logged as an error and left as
    // it is.
    virtual void ApplyToBehaviour(Behaviour::BehaviourBase& behaviour) = 0;
    // The Id of the behaviour that the record configures.
    virtual int GetTargetId() const = 0;
};

namespace Behaviour {

class BehaviourDataBase : public IBehaviourData {
public:
    int GetTargetId() const override { return m_targetId; }
    int TargetId() const { return m_targetId; }

    // "targetId".
    static void Reflect(engine::FieldList<BehaviourDataBase>& fields);

protected:
    BehaviourDataBase() = default;
    explicit BehaviourDataBase(int targetId) : m_targetId(targetId) {}

private:
    int m_targetId = 0;
};

class BehaviourBase {
public:
    virtual ~BehaviourBase() = default;

    // The record of the current state; shared with the state's group, so replacing the groups cannot leave it
    // dangling.
    void SetData(std::shared_ptr<IBehaviourData> data) { m_data = std::move(data); }

    virtual void Start() = 0;
    virtual void Exit() = 0;
    virtual bool Complete() const = 0;

    // Its identity within its group of behaviours.
    int Id = 0;

    // "Id".
    static void Reflect(engine::FieldList<BehaviourBase>& fields);

protected:
    BehaviourBase() = default;

    IBehaviourData* Data() const { return m_data.get(); }

private:
    std::shared_ptr<IBehaviourData> m_data;
};

} // namespace Behaviour
} // namespace Corvane::StateActionGroup
