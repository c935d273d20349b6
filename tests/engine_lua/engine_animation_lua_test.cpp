// The animator from Lua: the name hash, parameters and states by hash or by name, transitions, and clips replaced
// through an override controller.
#include "engine_lua/engine_types_lua.h"

#include "tests/support/log_capture.h"

#include "lua_interop/interop.h"

#include "engine/animation/animator.h"
#include "engine/engine.h"
#include "engine/game_object.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using engine::AnimatorControllerParameterType;

// Each test gets a new Lua state with an animator, its controller and a spare clip as globals, all
// backed by host objects.
class EngineAnimationLuaTest : public ::testing::Test {
protected:
    EngineAnimationLuaTest()
    {
        Corvane::RegisterEngineMath(lua);
        Corvane::RegisterEngineObjects(lua);
        Corvane::RegisterEngineComponents(lua);
        Corvane::RegisterEngineAnimation(lua);
        idle.SetName("Idle");
        idle.SetLength(2.0f);
        idle.SetLooping(true);
        run.SetName("Run");
        // No state uses this clip; it serves only as a replacement in the override test.
        walk.SetName("Walk");
        controller.AddParameter("Speed", AnimatorControllerParameterType::Float);
        controller.AddParameter("Jump", AnimatorControllerParameterType::Trigger);
        controller.AddParameter("Grounded", AnimatorControllerParameterType::Bool);
        controller.AddParameter("Mode", AnimatorControllerParameterType::Int);
        engine::AnimatorControllerLayer layer;
        layer.name = "Base Layer";
        layer.states.push_back({"Idle", engine::Ref<engine::AnimationClip>(&idle), 1.0f, {}});
        layer.states.push_back({"Run", engine::Ref<engine::AnimationClip>(&run), 1.0f, {}});
        // The layer is complete before it is added, and the controller is complete before the
        // animator receives it.
        controller.Layers().push_back(layer);
        auto* animator = engine::GameObject::Create("Hero")->AddComponent<engine::Animator>();
        animator->SetRuntimeAnimatorController(&controller);
        lua.Set("animator", animator);
        lua.Set("controller", &controller);
        lua.Set("walk", &walk);
    }

    // Reads only the first returned value, so a chunk has to return at least one.
    bool Check(std::string_view code) { return lua.DoString(code, "check").front().As<bool>(); }

    // Lua holds pointers to these clips and to the controller. Members are destroyed in reverse
    // order, so declaring them before the state keeps them alive until it is closed.
    engine::AnimationClip idle, run, walk;
    engine::AnimatorController controller;
    interop::State lua;
    CorvaneTest::LogCapture log;
};

TEST_F(EngineAnimationLuaTest, ParametersAreNamedByHashOrByName)
{
    // Hashes are signed 32-bit values and may be negative, so scripts must not treat a negative
    // one as an error.
    EXPECT_TRUE(Check("return Engine.Animator.StringToHash('') == -2128831035 and "
                      "Engine.Animator.StringToHash('Speed') == 174817312"));
    // Speed is set by name and read by hash, Mode the other way round, which shows that both keys
    // reach the same parameter. The math.type check is needed because 4 == 4.0 is true in Lua. A
    // trigger can be read as a bool and stays set until it is reset here.
    EXPECT_TRUE(Check(R"(
        local hash = Engine.Animator.StringToHash
        animator:SetFloat("Speed", 1.5)
        animator:SetInteger(hash("Mode"), 4)
        animator:SetBool("Grounded", true)
        animator:SetTrigger(hash("Jump"))
        local set = animator:GetFloat(hash("Speed")) == 1.5 and animator:GetInteger("Mode") == 4
            and math.type(animator:GetInteger("Mode")) == "integer" and animator:GetBool(hash("Grounded"))
            and animator:GetBool("Jump")
        animator:ResetTrigger("Jump")
        return set and not animator:GetBool("Jump") and animator.parameterCount == 4
    )"));
    // A parameter of another type changes nothing and warns.
    EXPECT_TRUE(Check("animator:SetInteger('Speed', 3) return animator:GetFloat('Speed') == 1.5"));
    // The 1.5 compared above was set by the previous chunk, as all chunks share one animator. A
    // count of exactly 1 also means that the valid calls before it logged no warning.
    EXPECT_EQ(log.Count(engine::LogType::Warning), 1);
}

TEST_F(EngineAnimationLuaTest, StatesArePlayedAndFadedIntoByHashOrByName)
{
    // The transition is read right after CrossFade, without stepping a frame, so it has to begin
    // at once. A layer name that is not found gives -1 rather than an error.
    EXPECT_TRUE(Check(R"(
        animator:Play("Run")
        animator:CrossFade(Engine.Animator.StringToHash("Idle"), 0.5, 0)
        local fading = animator:IsInTransition(0)
        animator.speed = 2
        animator.applyRootMotion = true
        return fading and animator:GetLayerIndex("Base Layer") == 0 and animator:GetLayerIndex("None") == -1
            and animator.speed == 2 and animator.applyRootMotion
    )"));
    // pcall returns false first when the call raises an error, and that is the value Check reads.
    // A table and a fractional number are neither a state name nor an integer hash.
    EXPECT_FALSE(Check("return pcall(animator.Play, animator, {})"));
    EXPECT_FALSE(Check("return pcall(animator.Play, animator, 1.5)"));
}

TEST_F(EngineAnimationLuaTest, AnOverrideControllerMadeByTheHostReplacesClipsByName)
{
    engine::AnimatorOverrideController overrides(&controller);
    lua.Set("overrides", &overrides);
    // GetClip reports replacements only: Idle gives nil although its state has a clip. The count
    // of 2 covers both original clips, replaced or not. "Fly" matches no original, so SetClip
    // returns false.
    EXPECT_TRUE(Check(R"(
        animator.runtimeAnimatorController = overrides
        local replaced = overrides:SetClip("Run", walk)
        return replaced and overrides:GetClip("Run") == walk and overrides:GetClip("Idle") == nil
            and not overrides:SetClip("Fly", walk) and overrides.overridesCount == 2
            and animator.runtimeAnimatorController == overrides
    )"));
    // The refused "Fly" is the one call in the chunk that fails, and it must warn just once.
    EXPECT_EQ(log.Count(engine::LogType::Warning), 1);
}

} // namespace
