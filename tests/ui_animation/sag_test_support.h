// A state-action group fixture: behaviours that journal their exits and starts, and a quick way to give a group its
// states.
#pragma once

#include "ui_animation/game_object_active_behaviour.h"
#include "ui_animation/sag.h"

#include "tests/support/log_capture.h"

#include "engine/game_object.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace CorvaneTest {

using Corvane::StateActionGroup::SAG;
using Corvane::StateActionGroup::StateDataGroup;
using Corvane::StateActionGroup::Behaviour::BehaviourBase;
using Corvane::StateActionGroup::Behaviour::BehaviourDataBase;
using Corvane::StateActionGroup::Behaviour::GameObjectActiveBehaviour;
using Corvane::StateActionGroup::Behaviour::GameObjectActiveBehaviourData;

// Writes "exit <Id>" and "start <Id>:<record's tag>"; its record applies itself as the real ones do.
class JournalBehaviour final : public BehaviourBase {
public:
    JournalBehaviour(int id, std::vector<std::string>& journal) : m_journal(&journal) { Id = id; }

    void Start() override
    {
        if (auto* data = Data())
            data->ApplyToBehaviour(*this);
        m_journal->push_back("start " + std::to_string(Id) + ":" + m_tag);
    }
    void Exit() override { m_journal->push_back("exit " + std::to_string(Id)); }
    bool Complete() const override { return true; }

    void SetTag(std::string tag) { m_tag = std::move(tag); }

private:
    std::vector<std::string>* m_journal;
    std::string m_tag;
};

class JournalData final : public BehaviourDataBase {
public:
    JournalData(int targetId, std::string tag) : BehaviourDataBase(targetId), m_tag(std::move(tag)) {}
    void ApplyToBehaviour(BehaviourBase& behaviour) override
    {
        if (auto* journal = dynamic_cast<JournalBehaviour*>(&behaviour))
            journal->SetTag(m_tag);
    }

private:
    std::string m_tag;
};

inline std::shared_ptr<StateDataGroup> Group(std::string name,
                                             std::vector<std::shared_ptr<BehaviourDataBase>> records = {})
{
    return std::make_shared<StateDataGroup>(StateDataGroup{std::move(name), std::move(records)});
}

// Groups without records for each name: the group shows the last name it was switched to and nothing else.
inline void GiveStates(SAG& sag, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        sag.DataGroups.push_back(Group(name));
}

} // namespace CorvaneTest
