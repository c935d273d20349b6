// A state-action group as a game's Lua program drives it: switching a panel's states, reading the state, finding a
// behaviour, and building states of its own.
#include "tests/lua/lua_test_support.h"

#include "ui_animation/sag.h"
#include "ui_animation/ui_animation_component_types.h"

#include "engine/game_object.h"

#include <gtest/gtest.h>

using namespace CorvaneTest;
using Corvane::StateActionGroup::SAG;

namespace {

// Runs Lua scripts against a panel instantiated from a template and checks the outcome from C++.
// SetUp registers the component types, builds the panel and hands it to Lua as the global "shop",
// which both scripts start from. The scripts leave their findings in Lua globals, since locals end
// with the chunk, and the tests read those back and look at the panel's children. One script uses
// the states of the template, the other replaces them with its own.
class SagLuaTest : public LuaAssetHostTest {
protected:
    void SetUp() override
    {
        LuaAssetHostTest::SetUp();
        Corvane::RegisterUiAnimationComponentTypes();
        // "Goods" starts hidden and "Sign" shown, which looks like "Closed" although no state has
        // been switched to yet. Both states hold a record for each child, so either one settles
        // the whole look.
        panel = InstantiateDocument("UI/Shop.template", R"({"name": "Shop", "components": [
            {"type": "SAG", "fields": {
                "Behaviours": [{"type": "GameObjectActiveBehaviour", "Id": 1, "GOToActive": {"ref": 10}},
                               {"type": "GameObjectActiveBehaviour", "Id": 2, "GOToActive": {"ref": 11}}],
                "DataGroups": [
                    {"StateName": "Open", "DataArray": [
                        {"type": "GameObjectActiveBehaviourData", "targetId": 1, "active": true},
                        {"type": "GameObjectActiveBehaviourData", "targetId": 2, "active": false}]},
                    {"StateName": "Closed", "DataArray": [
                        {"type": "GameObjectActiveBehaviourData", "targetId": 1, "active": false},
                        {"type": "GameObjectActiveBehaviourData", "targetId": 2, "active": true}]}]}}],
            "children": [{"name": "Goods", "id": 10, "active": false}, {"name": "Sign", "id": 11}]})");
        Lua().Set("shop", panel);
    }

    // Reads the child's own flag, so the panel's being active or not plays no part.
    bool Shown(const char* child) const { return panel->GetTransform()->Find(child)->GetGameObject()->IsActiveSelf(); }

    engine::GameObject* panel = nullptr;
};

TEST_F(SagLuaTest, TheGameSwitchesStatesByNameAndReadsThemBack)
{
    // The steps build on each other: the unknown name is tried while "Open" is active, so that
    // staying in "Open" can be told from falling back to no state. The last change goes through
    // the property instead of Switch.
    Lua().DoString(R"(
        local SAG = Corvane.StateActionGroup.SAG
        local sag = shop:GetComponent(SAG)
        before = sag.ActiveStateName
        sag:Switch("Open")
        afterOpen = sag.ActiveStateName
        sag:Switch("NoSuchState")
        afterUnknown = sag.ActiveStateName
        sag.ActiveStateName = "Closed"
        afterClosed = sag.ActiveStateName
        local sign = sag:FindBehaviourById(2)
        signObject = sign.GOToActive
        signComplete = sign.Complete
        missing = sag:FindBehaviourById(7)
        count = #sag.Behaviours
        names = {}
        for i, group in ipairs(sag.DataGroups) do names[i] = group.StateName end
    )", "shop");
    EXPECT_EQ(Lua().Get<std::string>("before"), "");
    EXPECT_EQ(Lua().Get<std::string>("afterOpen"), "Open");
    EXPECT_EQ(Lua().Get<std::string>("afterUnknown"), "Open");
    EXPECT_EQ(Lua().Get<std::string>("afterClosed"), "Closed");
    // "Open" had shown the goods and hidden the sign. Assigning the property must have run a full
    // switch, as storing the name alone would have left them that way.
    EXPECT_FALSE(Shown("Goods"));
    EXPECT_TRUE(Shown("Sign"));
    // The same object pointer as in C++, so the template's ref 11 was resolved to this panel's own
    // child.
    EXPECT_EQ(Lua().Get<engine::GameObject*>("signObject"), panel->GetTransform()->Find("Sign")->GetGameObject());
    EXPECT_TRUE(Lua().Get<bool>("signComplete"));
    // Compared inside Lua, where an id that no behaviour has comes back as nil.
    EXPECT_TRUE(Eval<bool>("return missing == nil"));
    EXPECT_EQ(Lua().Get<lua_Integer>("count"), 2);
    EXPECT_EQ(Strings("names"), (std::vector<std::string>{"Open", "Closed"}));
}

TEST_F(SagLuaTest, TheGameBuildsBehavioursAndStatesOfItsOwn)
{
    // "Sale" is built with one record and then given two, so the switch has to use the list
    // assigned later. Its result, goods shown and sign hidden, is the reverse of how the panel
    // starts. The pcall keeps the refused assignment from ending the script before "kept" is read.
    Lua().DoString(R"(
        local Behaviour = Corvane.StateActionGroup.Behaviour
        local StateDataGroup = Corvane.StateActionGroup.StateDataGroup
        local sag = shop:GetComponent("SAG")
        local goods = shop.transform:Find("Goods").gameObject
        local sign = shop.transform:Find("Sign").gameObject
        sag.Behaviours = { Behaviour.GameObjectActiveBehaviour(5, goods), Behaviour.GameObjectActiveBehaviour(6, sign) }
        local sale = StateDataGroup("Sale", { Behaviour.GameObjectActiveBehaviourData(5, true) })
        sale.DataArray = { Behaviour.GameObjectActiveBehaviourData(5, true), Behaviour.GameObjectActiveBehaviourData(6, false) }
        sag.DataGroups = { sale, StateDataGroup("Empty", nil) }
        sag:Switch("Sale")
        targets = {}
        for i, data in ipairs(sale.DataArray) do targets[i] = data.TargetId end
        firstActive = sale.DataArray[1].Active
        ok, message = pcall(function() sag.Behaviours = { sale } end)
        kept = #sag.Behaviours
    )", "shop");
    EXPECT_TRUE(Shown("Goods"));
    EXPECT_FALSE(Shown("Sign"));
    // Packs both ids and their order into one number: 5 * 10 + 6 is 56, while swapped records
    // would give 65.
    EXPECT_EQ(Eval<lua_Integer>("return targets[1] * 10 + targets[2]"), 56);
    EXPECT_TRUE(Lua().Get<bool>("firstActive"));
    // Something that is no behaviour is refused and leaves the list as it was.
    EXPECT_FALSE(Lua().Get<bool>("ok"));
    EXPECT_FALSE(Lua().Get<std::string>("message").empty());
    EXPECT_EQ(Lua().Get<lua_Integer>("kept"), 2);

    // The lists made in Lua are the component's real ones, and a group made with nil for its
    // records has an empty list.
    const auto* sag = panel->GetComponent<SAG>();
    ASSERT_EQ(sag->DataGroups.size(), 2U);
    EXPECT_EQ(sag->DataGroups[1]->StateName, "Empty");
    EXPECT_TRUE(sag->DataGroups[1]->DataArray.empty());
}

} // namespace
