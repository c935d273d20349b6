// The animator parameter bridge: the parameter table, the object's private override controller, parameters and states
// by hash from Lua, animation events to the handlers in the table, and root motion to a Lua function.
#include "tests/lua/animated_hero.h"
#include "tests/lua/lua_test_support.h"

#include "lua/animator_parameter_lua_communicator.h"

#include "asset/asset_reference.h"
#include "asset/asset_service.h"
#include "core/event_instance.h"

#include "engine/animation/animator.h"
#include "engine/engine.h"
#include "engine/game_object.h"

#include <gmock/gmock.h>

using namespace Corvane;
using namespace CorvaneTest;
using Corvane::LuaUtil::AnimatorParameterLuaCommunicator;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// Plays heroes built from asset files and checks the traffic between their Animator and Lua in
// both directions. Hero instantiates a template and publishes its bridge as a Lua global; Run and
// Eval then act on that global, and Frames advances the engine where animation time matters. What
// happened is read back from engine objects, from Lua globals or from the lines handlers leave in
// Trace. SetUp has to register the types and write the assets before the first hero is made.
class AnimatorParameterLuaCommunicatorTest : public LuaAssetHostTest {
protected:
    void SetUp() override
    {
        LuaAssetHostTest::SetUp();
        // The templates name the bridge by its type word and Hit.asset names EventInstance, so the
        // types are registered before anything is loaded.
        AnimatorParameterLuaCommunicator::RegisterTypes();
        EventAsset::EventInstance::RegisterType();
        WriteAnimatedHero(folders.shipped);
        // Kept as a global, because the handlers that the tests define in later chunks call
        // Trace.add.
        Lua().DoString("Trace = require 'test.Trace'", "trace");
    }

    // A hero playing the shared override controller, with the bridge of that kind, set as `name` in Lua.
    engine::GameObject* Hero(const std::string& name, const std::string& bridge = "AnimatorParameterLuaCommunicator",
                             const std::string& controller = "Hero.overrideController")
    {
        // The object's name is also the template's and the Lua global's, so two heroes in one test
        // need different names. The instance itself is called name plus "(Clone)", as the logged
        // messages show.
        engine::GameObject* hero = InstantiateDocument(
            name + ".template", R"({"name": ")" + name + R"(", "components": [{"type": "Animator", "fields": {"controller":
                {"key": "Assets/Res/Anim/)" + controller + R"("}}}, {"type": ")" + bridge + R"("}]})");
        // Asked for by the plain bridge type even when `bridge` names the root motion kind, so
        // both kinds reach Lua through this line.
        Lua().Set(name, hero->GetComponent<AnimatorParameterLuaCommunicator>());
        return hero;
    }

    // Sixty steps make one second of animation time, so 30 frames are 0.5 s.
    static void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            engine::Engine::Step(FRAME);
    }

    void Run(const char* code) const { Lua().DoString(code, "test"); }
};

TEST_F(AnimatorParameterLuaCommunicatorTest, TheSummaryDescribesEveryParameterByTypeAndHash)
{
    Hero("hero");
    // The type numbers are 1 for float, 2 for int, 3 for bool and 4 for trigger. The count of 4
    // rules out entries beyond the controller's parameters, which the four lookups alone would not
    // notice.
    EXPECT_TRUE(Eval<bool>(R"(
        local summary, hash = hero.ParameterSummary, Engine.Animator.StringToHash
        local function is(name, type) return summary[name].type == type and summary[name].hash == hash(name) end
        local count = 0
        for _ in pairs(summary) do count = count + 1 end
        return count == 4 and is("Speed", 1) and is("Mode", 2) and is("Grounded", 3) and is("Jump", 4)
            and hero.Animator == hero.gameObject:GetComponent("Animator")
    )"));
}

TEST_F(AnimatorParameterLuaCommunicatorTest, LuaDrivesParametersAndStatesByHash)
{
    Hero("hero");
    // A trigger is read with GetBool, so triggered is taken before ResetTrigger clears it, and
    // running is taken before CrossFade starts a transition. No frame is stepped in between: each
    // call has to take effect at once. The value 2.5 is exact in binary, so comparing with == is
    // sound.
    EXPECT_TRUE(Eval<bool>(R"(
        local hash = Engine.Animator.StringToHash
        hero:SetFloat(hash("Speed"), 2.5)
        hero:SetInteger(hash("Mode"), 7)
        hero:SetBool(hash("Grounded"), true)
        hero:SetTrigger(hash("Jump"))
        local triggered = hero:GetBool(hash("Jump"))
        hero:ResetTrigger(hash("Jump"))
        hero:Play(hash("Run"), 0)
        local running = hero:GetLayerCurrentStateNameHash(0) == hash("Run")
        hero:CrossFade(hash("Idle"), 0.25, 0)
        return triggered and not hero:GetBool(hash("Jump")) and hero:GetFloat(hash("Speed")) == 2.5
            and hero:GetInteger(hash("Mode")) == 7 and hero:GetBool(hash("Grounded")) and running
            and hero.Animator:IsInTransition(0)
    )"));
}

// Two heroes share one override controller asset; each plays a private copy, so a clip changed on one stays there.
TEST_F(AnimatorParameterLuaCommunicatorTest, AClipChangedOnOneObjectLeavesTheOthersAlone)
{
    engine::GameObject* first = Hero("first");
    engine::GameObject* second = Hero("second");
    const auto walk = Asset::AssetService::Get()->Load<engine::AnimationClip>("Anim/Walk.anim");
    Lua().Set("walk", walk->GetAnimationClip());
    Run("first:ChangeClip('Idle', walk)");
    // Gives the replacement clip for Idle. A null result means either that there is no replacement
    // or that the controller is no override controller.
    const auto playing = [](engine::GameObject* hero) {
        auto* controller = dynamic_cast<engine::AnimatorOverrideController*>(
            hero->GetComponent<engine::Animator>()->GetRuntimeAnimatorController());
        return controller ? controller->GetClip("Idle") : nullptr;
    };
    EXPECT_EQ(playing(first), walk->GetAnimationClip());
    // Had ChangeClip written to the shared asset, the second hero would return the walk clip here
    // as well.
    EXPECT_EQ(playing(second), nullptr);
    EXPECT_NE(first->GetComponent<engine::Animator>()->GetRuntimeAnimatorController(),
              second->GetComponent<engine::Animator>()->GetRuntimeAnimatorController());

    // Another controller for good: without overrides there are no clips to change.
    const auto plain = Asset::AssetService::Get()->Load<engine::AnimatorController>("Anim/Hero.controller");
    Lua().Set("plain", plain->GetObject());
    Run("first:ChangeAnimatorController(plain)");
    // The method is passed to pcall with its object as the first argument, in place of the colon
    // call. The error value goes through tostring, so it can be matched as text.
    EXPECT_THAT(Eval<std::string>("local ok, e = pcall(first.ChangeClip, first, 'Idle', walk) return tostring(e)"),
                HasSubstr("plays no override controller"));
}

TEST_F(AnimatorParameterLuaCommunicatorTest, AnimationEventsReachTheHandlerOfTheirNameInTheSummary)
{
    Hero("hero");
    // The handler is stored under the event's own name and is called with the summary table as
    // self and the event's parameter as value, which for Hit.asset is the int 3. Hence the line
    // "hit 3 true".
    Run(R"(
        local summary = hero.ParameterSummary
        summary.hit = function(self, value) Trace.add("hit", value, self == summary) end
        -- An event named like a parameter finds its table: no handler, no call.
        summary.Speed.unused = true
    )");
    // Forty frames are about 0.67 s, past the event at 0.5 s and well short of its next turn at
    // 1.5 s, so one call is expected.
    Frames(40); // the idle clip's event at 0.5 s
    // The two events below are no part of any clip, so they are given to the bridge directly from
    // the host.
    auto* bridge = Lua().Get<AnimatorParameterLuaCommunicator*>("hero");
    EventAsset::EventInstance speed;
    speed.SetEventName("Speed");
    bridge->OnEvent(&speed);
    EventAsset::EventInstance unknown;
    unknown.SetEventName("nobody");
    bridge->OnEvent(&unknown);
    EXPECT_THAT(TraceLines(), ElementsAre("hit 3 true"));
    // Checked before the nil event further down, which logs an error on purpose. An event without
    // a handler passes silently, whether its name finds a table or nothing.
    EXPECT_EQ(log.Count(engine::LogType::Error) + log.Count(engine::LogType::Warning), 0);

    Run("hero:OnEvent(nil)");
    EXPECT_EQ(log.Count(engine::LogType::Error, "Animation Event Instance Is Null.hero(Clone)"), 1);
}

TEST_F(AnimatorParameterLuaCommunicatorTest, AFailingHandlerIsLoggedAndTheAnimatorGoesOn)
{
    Hero("hero");
    // Trace.add comes before the failing assert, so every call leaves a line even though the
    // handler does not finish.
    Run(R"(
        hero.ParameterSummary.hit = function(self, value)
            Trace.add("hit")
            assert(false, "handler failed on purpose")
        end
    )");
    Frames(100); // 1.67 s of a looping 1 s clip: the event twice
    EXPECT_THAT(TraceLines(), ElementsAre("hit", "hit"));
    // One exception for each failed call, at 0.5 s and 1.5 s: the first failure neither removes
    // the handler nor stops the clip.
    EXPECT_EQ(log.Count(engine::LogType::Exception), 2);
}

TEST_F(AnimatorParameterLuaCommunicatorTest, RootMotionGoesToTheLuaFunctionInsteadOfTheTransform)
{
    engine::GameObject* hero = Hero("hero", "AnimatorParameterLuaCommunicator_RootMotionControl");
    // moved adds up the x part of every delta, while turned is overwritten and keeps the angle of
    // the last call.
    Run(R"(
        moved = 0
        hero:SetRootMotionActivate(true, function(delta, rotation)
            moved = moved + delta.x
            turned = rotation.eulerAngles.magnitude
        end)
    )");
    Frames(30);
    EXPECT_NEAR(Eval<double>("return moved"), 1.0, 1e-3); // 2 units per second for half a second
    EXPECT_NEAR(Eval<double>("return turned"), 0.0, 1e-3);
    // Root motion stays switched on in the Animator, yet the transform remains at the origin: the
    // movement goes to the function instead of being applied.
    EXPECT_TRUE(hero->GetComponent<engine::Animator>()->GetApplyRootMotion());
    EXPECT_EQ(hero->GetTransform()->GetPosition(), engine::Vector3());

    Run("hero:SetRootMotionActivate(false, nil)");
    // Another half second would bring moved to 2.0 if the function were still called.
    Frames(30);
    EXPECT_NEAR(Eval<double>("return moved"), 1.0, 1e-3);
    EXPECT_FALSE(hero->GetComponent<engine::Animator>()->GetApplyRootMotion());
}

TEST_F(AnimatorParameterLuaCommunicatorTest, WithoutAnAnimatorTheWakeLogsAndEveryOperationRaises)
{
    // The template has the bridge and no Animator. The error is logged while the object is being
    // instantiated, so it is already there to be counted.
    engine::GameObject* lonely = InstantiateDocument(
        "Lonely.template", R"({"name": "Lonely", "components": [{"type": "AnimatorParameterLuaCommunicator"}]})");
    Lua().Set("lonely", lonely->GetComponent<AnimatorParameterLuaCommunicator>());
    EXPECT_EQ(log.Count(engine::LogType::Error, "AnimatorParameterLuaCommunicator of Lonely(Clone) has no Animator."), 1);
    // Reading the two properties gives nil, whereas calling an operation raises an error, so a
    // script can test for the Animator first.
    EXPECT_TRUE(Eval<bool>("return lonely.Animator == nil and lonely.ParameterSummary == nil"));
    // The hash 1 need not belong to any parameter, since the missing Animator is what the error
    // reports.
    EXPECT_THAT(Eval<std::string>("local ok, e = pcall(lonely.SetFloat, lonely, 1, 2) return tostring(e)"),
                HasSubstr("has no Animator"));
    // A controller that is no override controller: parameters work, there is no private copy.
    Hero("plain", "AnimatorParameterLuaCommunicator", "Hero.controller");
    EXPECT_TRUE(Eval<bool>("plain:SetFloat(plain.ParameterSummary.Speed.hash, 3) "
                           "return plain:GetFloat(plain.ParameterSummary.Speed.hash) == 3"));
}

} // namespace
