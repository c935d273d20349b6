// Lua registration of the state-action group, its behaviours, records and state groups.
#include "ui_animation/game_object_active_behaviour.h"
#include "ui_animation/sag.h"

#include "engine_lua/engine_lifetime.h"

#include "lua_interop/interop.h"

#include <memory>
#include <string>
#include <vector>

namespace Corvane {

namespace {

using namespace StateActionGroup;
using namespace StateActionGroup::Behaviour;

// A Lua array of host objects that Lua co-owns, as the host's list.
template <class T>
std::vector<std::shared_ptr<T>> SharedList(const interop::Table& table)
{
    std::vector<std::shared_ptr<T>> list;
    // A nil table gives an empty list, so assigning nil to one of the array properties clears it.
    if (!table)
        return list;
    const lua_Integer length = table.Length();
    list.reserve(static_cast<std::size_t>(length));
    // Lua arrays count from 1 and the end is included: for three entries, i runs 1, 2, 3 and fills
    // host positions 0, 1, 2. An entry of the wrong class raises here, before the caller has
    // assigned anything, so the old list stays whole.
    for (lua_Integer i = 1; i <= length; ++i)
        list.push_back(table.Get<std::shared_ptr<T>>(i));
    return list;
}

} // namespace

// Makes the group and its parts available to Lua. Objects made by the factories are held by
// shared_ptr, so Lua and the host lists co-own them, and a record stays alive while either side
// still uses it. Array properties work on whole lists: reading hands out a copy of the list, so
// adding to the returned array does not alter the host's, although its entries are the same shared
// objects. To change a list, a script reads it, edits the array and assigns it back.
void RegisterSAG(interop::State& lua)
{
    // Has no factory, as the class is abstract; scripts create the concrete kinds below.
    interop::Class<BehaviourBase>(lua, "Corvane.StateActionGroup.Behaviour.BehaviourBase",
                                  "one running piece of presentation of a state-action group")
        .Property("Id", &BehaviourBase::Id, "behaviour.Id: its identity within its group; records name it")
        .Property("Complete", &BehaviourBase::Complete,
                  "behaviour.Complete (read-only): whether what it started has finished");
    interop::Class<GameObjectActiveBehaviour, BehaviourBase>(
        lua, "Corvane.StateActionGroup.Behaviour.GameObjectActiveBehaviour",
        "a behaviour that shows or hides one engine object; always complete")
        .Factory([](int id, engine::GameObject* target) { return std::make_shared<GameObjectActiveBehaviour>(id, target); },
                 "Corvane.StateActionGroup.Behaviour.GameObjectActiveBehaviour(id, gameObject): the behaviour of that "
                 "Id over gameObject (nil: a behaviour that changes nothing)")
        .Property("GOToActive", &GameObjectActiveBehaviour::GOToActive,
                  "behaviour.GOToActive: the Engine.GameObject it shows or hides; nil once destroyed");

    interop::Class<BehaviourDataBase>(lua, "Corvane.StateActionGroup.Behaviour.BehaviourDataBase",
                                      "what one state wants of one behaviour")
        .Property("TargetId", &BehaviourDataBase::TargetId,
                  "data.TargetId (read-only): the Id of the behaviour it configures");
    // Active has no setter, so a script that wants the other value makes a new record and puts it
    // into the group's DataArray.
    interop::Class<GameObjectActiveBehaviourData, BehaviourDataBase>(
        lua, "Corvane.StateActionGroup.Behaviour.GameObjectActiveBehaviourData",
        "a state's record for an object-showing behaviour")
        .Factory([](int targetId, bool active) { return std::make_shared<GameObjectActiveBehaviourData>(targetId, active); },
                 "Corvane.StateActionGroup.Behaviour.GameObjectActiveBehaviourData(targetId, active): the record that "
                 "makes the object of behaviour targetId active (true) or inactive (false)")
        .Property("Active", &GameObjectActiveBehaviourData::GetActive,
                  "data.Active (read-only): whether it shows the object");

    interop::Class<StateDataGroup>(lua, "Corvane.StateActionGroup.StateDataGroup",
                                   "the records of one named state")
        .Factory(
            [](std::string stateName, const interop::Table& dataArray) {
                // Aggregate initialisation fills the members in declaration order, StateName and
                // then DataArray, so this line depends on the order of fields in the struct.
                return std::make_shared<StateDataGroup>(
                    StateDataGroup{std::move(stateName), SharedList<BehaviourDataBase>(dataArray)});
            },
            "Corvane.StateActionGroup.StateDataGroup(stateName, dataArray): the group of that state name with the "
            "records of the array (nil: none); raises when an entry is no record")
        .Property("StateName", &StateDataGroup::StateName, "group.StateName: the name Switch looks for")
        .Property(
            "DataArray", [](const StateDataGroup& group) { return group.DataArray; },
            [](StateDataGroup& group, const interop::Table& dataArray) {
                // Replacing the records does not touch what is on screen; they take effect at the
                // next Switch to this state. A Switch already under way keeps using its own copy
                // of the group.
                group.DataArray = SharedList<BehaviourDataBase>(dataArray);
            },
            "group.DataArray: a new array of its records on each read; assign an array to replace them (raises "
            "when an entry is no record)");

    // ActiveStateName is assigned through Switch, so it can read back differently from what was
    // written: with groups "On" and "Off" and "On" active, assigning "Other" leaves it at "On".
    // Assigning Behaviours or DataGroups runs no Exit or Start by itself and keeps the active
    // name. Once a first switch has happened, the next one calls Exit on every behaviour then in
    // the list, including newly assigned ones that were never started, so Exit must cope with
    // that.
    interop::Class<SAG, engine::Behaviour>(lua, "Corvane.StateActionGroup.SAG",
                                           "a state-action group: named states over one list of behaviours")
        .Method("Switch", &SAG::Switch,
                "sag:Switch(stateName): exits every behaviour (not before the first switch), then starts each one "
                "the state named stateName has a record for; an unknown name changes nothing")
        .Property("ActiveStateName", &SAG::GetActiveStateName, &SAG::SetActiveStateName,
                  "sag.ActiveStateName: the state last switched to (\"\" before any); assigning switches to it")
        .Method("FindBehaviourById", &SAG::FindBehaviourById,
                "behaviour = sag:FindBehaviourById(id): its first behaviour of that Id, or nil")
        .Property(
            "Behaviours", [](const SAG& sag) { return sag.Behaviours; },
            [](SAG& sag, const interop::Table& behaviours) { sag.Behaviours = SharedList<BehaviourBase>(behaviours); },
            "sag.Behaviours: a new array of its behaviours on each read, in the order they run; assign an array to "
            "replace them (raises when an entry is no behaviour)")
        .Property(
            "DataGroups", [](const SAG& sag) { return sag.DataGroups; },
            [](SAG& sag, const interop::Table& groups) { sag.DataGroups = SharedList<StateDataGroup>(groups); },
            "sag.DataGroups: a new array of its state groups on each read; assign an array to replace them (raises "
            "when an entry is no StateDataGroup)");
}

} // namespace Corvane
