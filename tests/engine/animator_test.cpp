// Animators: the name hash, parameters, states and transitions, clip events, root motion and IK, override
// controllers, the frame's animation step, and controller documents.
#include "engine/animation/animator.h"
#include "engine/catalog/catalog.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/time.h"

#include "tests/engine/engine_test_support.h"
#include "tests/support/game_folder.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace engine;
using CorvaneTest::GameFolder;
using CorvaneTest::LogCapture;
using enginetest::Journal;

namespace {

using Type = AnimatorControllerParameterType;
using Mode = AnimatorConditionMode;

// The duration is in seconds: the 0.25 that Rig gives is over after steps of 0.1 and 0.3 s, which
// a quarter of Idle's 2 s length, 0.5 s, would not be. With no conditions passed, the caller has
// to add an exit time, as Rig does for its landing.
AnimatorStateTransition To(std::string state, float duration, std::vector<AnimatorCondition> conditions = {})
{
    AnimatorStateTransition transition;
    transition.destination = std::move(state);
    transition.duration = duration;
    transition.conditions = std::move(conditions);
    return transition;
}

// Idle (2 s, loops) <-> Run (1 s, loops) by Speed; any state -> Jump (0.5 s) on the trigger; Jump -> Idle at its end.
// A second layer with an IK pass.
struct Rig {
    // The states refer to these members by address and the animators to the controller, so a Rig
    // has to stay in place while its animators are used; a copy would still play the original's
    // clips.
    AnimationClip idle, run, jump, wave;
    AnimatorController controller;

    Rig()
    {
        idle.SetName("Idle");
        idle.SetLength(2.0f);
        idle.SetLooping(true);
        run.SetName("Run");
        run.SetLength(1.0f);
        run.SetLooping(true);
        jump.SetName("Jump");
        jump.SetLength(0.5f);
        wave.SetName("Wave");
        controller.SetName("Hero");
        controller.AddParameter("Speed", Type::Float);
        controller.AddParameter("Jump", Type::Trigger);
        controller.AddParameter("Grounded", Type::Bool);
        controller.AddParameter("Mode", Type::Int);
        // The defaults differ from false and 0, so a test can tell a default that was applied from
        // a value that was merely zeroed.
        controller.FindParameter("Grounded")->defaultBool = true;
        controller.FindParameter("Mode")->defaultInt = 2;

        AnimatorControllerLayer base;
        base.name = "Base Layer";
        base.defaultState = "Idle";
        // The fields are name, clip, speed and transitions. Speed starts at 0, and the tests that
        // set 0.05 stay under the 0.1 threshold on purpose, so Idle keeps playing there.
        base.states.push_back({"Idle", Ref<AnimationClip>(&idle), 1.0f, {To("Run", 0.25f, {{"Speed", Mode::Greater, 0.1f}})}});
        base.states.push_back({"Run", Ref<AnimationClip>(&run), 1.0f, {To("Idle", 0.25f, {{"Speed", Mode::Less, 0.1f}})}});
        // The landing has no condition, so the exit time alone fires it. It is counted in lengths
        // of the clip: 1.0 is one full pass, 0.5 s for Jump.
        AnimatorStateTransition land = To("Idle", 0.0f);
        land.hasExitTime = true;
        land.exitTime = 1.0f;
        base.states.push_back({"Jump", Ref<AnimationClip>(&jump), 1.0f, {land}});
        base.anyStateTransitions.push_back(To("Jump", 0.0f, {{"Jump", Mode::If, 0.0f}}));
        // The layer is copied into the controller, so it has to be complete here; later changes to
        // `base` would not reach it.
        controller.Layers().push_back(base);

        AnimatorControllerLayer upper;
        upper.name = "Upper";
        // This flag is what produces the "OnAnimatorIK 1" entries in the journals; the base layer
        // leaves it unset and gets no such call.
        upper.ikPass = true;
        upper.states.push_back({"Wave", Ref<AnimationClip>(&wave), 1.0f, {}});
        controller.Layers().push_back(upper);
    }

    // The object's name matters to the tests that compare log text, since the animator's warnings
    // quote it, as in "Animator 'hero'".
    Animator* Make(const std::string& name = "hero")
    {
        auto* animator = GameObject::Create(name)->AddComponent<Animator>();
        animator->SetRuntimeAnimatorController(&controller);
        return animator;
    }
};

// Journals the animator callbacks of its object.
class AnimatorListener final : public Behaviour {
public:
    explicit AnimatorListener(Journal& journal, bool takeRootMotion = false)
        : m_journal(journal), m_takeRootMotion(takeRootMotion)
    {
    }

    std::vector<AnimationEvent> events;
    std::function<void(const AnimationEvent&)> onEvent;

protected:
    // Calling the base version leaves the motion to the animator, which then moves the transform.
    // Journalling without that call takes the motion over, and the transform stays where it was.
    void OnAnimatorMove() override
    {
        if (!m_takeRootMotion)
            return Behaviour::OnAnimatorMove();
        m_journal.push_back("OnAnimatorMove");
    }
    void OnAnimatorIK(int layer) override { m_journal.push_back("OnAnimatorIK " + std::to_string(layer)); }
    // The result tells the animator whether the event was taken. Refusing other names lets a test
    // provoke the warning about an event without a receiver.
    bool OnAnimationEvent(const AnimationEvent& event) override
    {
        if (event.functionName != "Footstep")
            return false;
        // The entry is written before the callback runs, so a callback that throws still leaves
        // its line in the journal.
        m_journal.push_back("Footstep " + std::to_string(event.intParameter));
        events.push_back(event);
        if (onEvent)
            onEvent(event);
        return true;
    }

private:
    Journal& m_journal;
    bool m_takeRootMotion;
};

// The float and string are fixed, non-default values, so a test can check that the whole event
// arrives and not just its name and number.
AnimationEvent Footstep(float time, int number)
{
    AnimationEvent event;
    event.time = time;
    event.functionName = "Footstep";
    event.intParameter = number;
    event.floatParameter = 0.5f;
    event.stringParameter = "left";
    return event;
}

} // namespace

// The 32-bit hash is reinterpreted as a signed int, so values from 2^31 up come out negative: "a"
// hashes to 3826002220, and subtracting 4294967296 gives -468965076. "Speed" lies below 2^31 and
// keeps its value.
TEST(AnimatorHash, StringToHashIsFnv1aOverUtf8AsASignedInt)
{
    const std::pair<const char*, int> cases[] = {
        {"", -2128831035}, {"a", -468965076}, {"foobar", -1080231576}, {"Speed", 174817312},
        {"Base Layer.Idle", -853148385}};
    for (const auto& [name, hash] : cases)
        EXPECT_EQ(Animator::StringToHash(name), hash) << name;
}

// Names and hashes are used in turn on the same parameters, which shows that both ways reach one
// value. The second half misuses the setters and checks that the values survive.
TEST(AnimatorParameters, ValuesByHashOrNameStartAtTheirDefaultsAndWrongUsesChangeNothing)
{
    LogCapture log;
    Rig rig;
    Animator* animator = rig.Make();
    ASSERT_EQ(animator->GetParameterCount(), 4);
    EXPECT_EQ(animator->GetParameters()[1].name, "Jump");
    EXPECT_EQ(animator->GetParameters()[1].nameHash, Animator::StringToHash("Jump"));
    // This pins the enum's numeric value for a trigger, so renumbering the enum fails here even if
    // the code using its names still compiles.
    EXPECT_EQ(static_cast<int>(animator->GetParameters()[1].type), 9);
    EXPECT_TRUE(animator->GetBool("Grounded"));
    EXPECT_EQ(animator->GetInteger(Animator::StringToHash("Mode")), 2);

    animator->SetFloat(Animator::StringToHash("Speed"), 0.05f);
    animator->SetInteger("Mode", 5);
    animator->SetBool("Grounded", false);
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0.05f);
    EXPECT_EQ(animator->GetInteger("Mode"), 5);
    EXPECT_FALSE(animator->GetBool("Grounded"));
    // A trigger can be read as a bool, but it is set and cleared through its own calls; SetBool on
    // it is refused below.
    animator->SetTrigger("Jump");
    EXPECT_TRUE(animator->GetBool("Jump"));
    animator->ResetTrigger("Jump");
    EXPECT_FALSE(animator->GetBool("Jump"));

    log.Clear();
    // No conversion takes place between types: a float offered to the int parameter is dropped,
    // and Mode keeps the 5 set earlier.
    animator->SetFloat("Mode", 1.0f);
    animator->SetBool("Jump", true);
    animator->SetInteger("Missing", 1);
    EXPECT_EQ(animator->GetInteger("Mode"), 5);
    EXPECT_FALSE(animator->GetBool("Jump"));
    // The three warnings are compared as a whole and in call order. The missing parameter is
    // reported by hash even though the call gave a name.
    EXPECT_EQ(log.Messages(LogType::Warning),
              (std::vector<std::string>{"Animator 'hero': SetFloat: the parameter 'Mode' is a int.",
                                        "Animator 'hero': SetBool: the parameter 'Jump' is a trigger.",
                                        "Animator 'hero': SetInteger: there is no parameter of hash " +
                                            std::to_string(Animator::StringToHash("Missing")) + "."}));
}

TEST(AnimatorStates, PlayAndCrossFadeSwitchStatesWhoseInfoFollowsTheClock)
{
    LogCapture log;
    Rig rig;
    Animator* animator = rig.Make();
    // The default state is already current before the first Evaluate, and IsName takes the short
    // name as well as the one qualified by the layer.
    AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Idle"));
    EXPECT_TRUE(info.IsName("Base Layer.Idle"));
    EXPECT_EQ(info.length, 2.0f);
    EXPECT_TRUE(info.loop);

    // Normalized time is elapsed time over the state's length: 0.5 s of 2 s is 0.25.
    animator->Evaluate(0.5f);
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);
    animator->Play("Idle"); // already playing: it goes on
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);
    // An explicit start time restarts a state even while it is playing, unlike the call above
    // without one.
    animator->Play("Idle", 0, 0.0f);
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);

    animator->Play(Animator::StringToHash("Base Layer.Run"));
    info = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(info.shortNameHash, Animator::StringToHash("Run"));
    EXPECT_EQ(info.fullPathHash, Animator::StringToHash("Base Layer.Run"));
    // Without a layer argument the state is searched across the layers, and just the layer that
    // has it changes: layer 0 stays in Run.
    animator->Play("Wave"); // found on the second layer
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(1).IsName("Wave"));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Run"));

    // Half the running state's length: 0.5 s.
    animator->CrossFade("Idle", 0.5f);
    // No Evaluate comes between playing Run and this fade, so Run's own transition to Idle, whose
    // condition already holds at Speed 0, has no chance to start first.
    EXPECT_TRUE(animator->IsInTransition(0));
    EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName("Idle"));
    // The fade lasts 0.5 s, so it is still going after 0.3 s and over after 0.6 s.
    animator->Evaluate(0.3f);
    EXPECT_TRUE(animator->IsInTransition(0));
    animator->Evaluate(0.3f);
    EXPECT_FALSE(animator->IsInTransition(0));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    // The target state's clock runs from the start of the fade and not from its end, so it has
    // both steps behind it.
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.3f); // 0.6 s of 2
    // Outside a transition the next state's info is empty, with a hash of 0.
    EXPECT_EQ(animator->GetNextAnimatorStateInfo(0).shortNameHash, 0);

    log.Clear();
    // An unknown state and a layer out of range each log one warning and switch nothing.
    animator->Play("Fly");
    animator->CrossFade("Idle", 0.1f, 7);
    EXPECT_EQ(log.Count(LogType::Warning), 2);
    EXPECT_TRUE(animator->HasState(0, Animator::StringToHash("Jump")));
    EXPECT_FALSE(animator->HasState(1, Animator::StringToHash("Jump")));
    EXPECT_EQ(animator->GetLayerIndex("Upper"), 1);
    EXPECT_EQ(animator->GetLayerName(1), "Upper");
}

// The steps are chosen so that each transition's start and end fall into different Evaluate calls
// where the test wants to see both.
TEST(AnimatorStates, TransitionsFollowTheParametersAndUseUpTheirTriggers)
{
    Rig rig;
    Animator* animator = rig.Make();
    animator->SetFloat("Speed", 1.0f);
    // This step starts the 0.25 s transition without finishing it; the next one, 0.3 s, carries it
    // past its end.
    animator->Evaluate(0.1f);
    EXPECT_TRUE(animator->IsInTransition(0));
    EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName("Run"));
    animator->Evaluate(0.3f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Run"));

    animator->SetTrigger("Jump");
    // The transition into Jump has a duration of 0, so the switch is complete within this one step
    // and no blend is seen.
    animator->Evaluate(0.1f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Jump"));
    EXPECT_FALSE(animator->GetBool("Jump")); // used up
    // Jump has run for at most 0.3 s by now, short of its 0.5 s, so the exit-time transition has
    // not fired yet.
    animator->Evaluate(0.2f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Jump")); // no interruption into itself
    animator->Evaluate(0.3f); // past the end: the exit-time transition lands back in Idle
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    // Speed is still 1: Idle goes on to Run.
    animator->Evaluate(0.1f);
    EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName("Run"));
}

// An event fires when a step's time passes it, so the expected journals follow from the running
// total of the Evaluate calls.
TEST(AnimatorEvents, ClipEventsReachTheObjectsBehavioursWithTheirParametersAsTheClipPasses)
{
    LogCapture log;
    Rig rig;
    // The later event is added first, yet the journal below has them in the order of their times.
    rig.run.AddEvent(Footstep(0.75f, 2));
    rig.run.AddEvent(Footstep(0.0f, 1));
    rig.jump.AddEvent(Footstep(0.25f, 3));
    AnimationEvent nobody;
    nobody.functionName = "Unheard";
    nobody.time = 0.5f;
    rig.jump.AddEvent(nobody);
    Journal journal;
    Animator* animator = rig.Make();
    auto* listener = animator->GetGameObject()->AddComponent<AnimatorListener>(journal);

    // At the default Speed of 0 the condition for leaving Run would hold, and the animator would
    // fade to Idle in the middle of the count.
    animator->SetFloat("Speed", 1.0f); // keeps running
    animator->Play("Run");
    animator->Evaluate(0.0f);  // no time: nothing yet, and the start is still to come
    animator->Evaluate(0.5f);  // 0 (the start) fires, 0.75 not yet
    animator->Evaluate(0.5f);  // 0.75, then 1.0: the second loop's start
    // The total goes from 1.0 to 2.25 here, so one step covers the 0.75 event of the second loop
    // and the start of the third. The event at 1.0 fired in the step before and is not repeated.
    animator->Evaluate(1.25f); // 1.75, then 2.0
    EXPECT_EQ(enginetest::Filter(journal, "Footstep"),
              (Journal{"Footstep 1", "Footstep 2", "Footstep 1", "Footstep 2", "Footstep 1"}));
    ASSERT_FALSE(listener->events.empty());
    EXPECT_EQ(listener->events[0].stringParameter, "left");
    EXPECT_EQ(listener->events[0].floatParameter, 0.5f);

    // A clip that does not loop passes its events once; an event nobody takes is a warning.
    journal.clear();
    animator->Play("Jump");
    // Six steps make 0.6 s, just past Jump's 0.5 s, so both of its events are passed. Going on
    // much longer would let the Speed of 1 lead through Idle to Run and its footsteps.
    for (int i = 0; i < 6; ++i)
        animator->Evaluate(0.1f);
    EXPECT_EQ(enginetest::Filter(journal, "Footstep"), (Journal{"Footstep 3"}));
    EXPECT_EQ(log.Count(LogType::Warning, "Animator 'hero': the animation event 'Unheard' has no receiver."), 1);
}

// Two listeners sit on one object and the first one throws, so the second entry in the journal
// shows that the dispatch went on.
TEST(AnimatorEvents, AThrowingReceiverIsLoggedAndTheNextBehaviourStillReceives)
{
    LogCapture log;
    Rig rig;
    rig.idle.AddEvent(Footstep(0.5f, 7));
    Journal journal;
    Animator* animator = rig.Make();
    animator->GetGameObject()->AddComponent<AnimatorListener>(journal)->onEvent = [](const AnimationEvent&) {
        throw std::runtime_error("receiver failed");
    };
    animator->GetGameObject()->AddComponent<AnimatorListener>(journal);
    // One second of Idle's two passes the event at 0.5 once.
    animator->Evaluate(1.0f);
    // Both lines are the same text: the first listener wrote its own before throwing.
    EXPECT_EQ(enginetest::Filter(journal, "Footstep"), (Journal{"Footstep 7", "Footstep 7"}));
    EXPECT_EQ(log.Count(LogType::Exception, "receiver failed"), 1);
}

TEST(AnimatorRootMotion, TheAnimatorMovesItsTransformUnlessABehaviourTakesTheMotionAndCallsIKPerLayer)
{
    Rig rig;
    rig.run.SetRootVelocity(Vector3(0, 0, 2));
    rig.jump.SetRootVelocity(Vector3(0, 1, 0));
    Journal journal;
    Animator* animator = rig.Make();
    animator->GetGameObject()->AddComponent<AnimatorListener>(journal);
    Transform* transform = animator->GetTransform();
    // Root velocity is given in the object's own space. With the turn of 90 degrees about y, 2
    // units per second along z for 0.5 s become 1 unit along world x.
    transform->SetRotation(Quaternion::Euler(0, 90, 0)); // forward is +x
    animator->SetApplyRootMotion(true);
    animator->Play("Run");
    animator->Evaluate(0.5f);
    EXPECT_NEAR(transform->GetPosition().x, 1.0f, 1e-5f);
    EXPECT_NEAR(animator->GetDeltaPosition().x, 1.0f, 1e-5f);
    // This listener hands the move back to the base class, so just the IK call is journalled, and
    // that for layer 1 alone.
    EXPECT_EQ(journal, (Journal{"OnAnimatorIK 1"}));

    // A clip that does not loop stands still past its end.
    animator->Play("Jump");
    // The step is 1 s but Jump lasts 0.5 s, so the motion is 1 unit per second for 0.5 s. The turn
    // about y does not affect an upward velocity.
    animator->Evaluate(1.0f);
    EXPECT_NEAR(transform->GetPosition().y, 0.5f, 1e-5f);

    // A behaviour that overrides OnAnimatorMove takes the motion: the transform stays.
    Rig other;
    other.run.SetRootVelocity(Vector3(0, 0, 2));
    Journal taken;
    Animator* second = other.Make("second");
    // True makes the listener keep the motion to itself instead of calling the base version.
    second->GetGameObject()->AddComponent<AnimatorListener>(taken, true);
    second->SetApplyRootMotion(true);
    second->Play("Run");
    second->Evaluate(0.5f);
    EXPECT_EQ(second->GetTransform()->GetPosition(), Vector3());
    // The delta is still reported, 2 units per second for 0.5 s, so a behaviour that takes the
    // motion can apply it itself. This object was not turned, so it lies along z.
    EXPECT_NEAR(second->GetDeltaPosition().z, 1.0f, 1e-5f);
    // The move callback comes before the IK callback within one Evaluate.
    EXPECT_EQ(taken, (Journal{"OnAnimatorMove", "OnAnimatorIK 1"}));
}

TEST(AnimatorOverrides, AnOverrideControllerPerObjectReplacesClipsForThatObjectOnly)
{
    LogCapture log;
    Rig rig;
    AnimationClip longIdle;
    longIdle.SetName("LongIdle");
    longIdle.SetLength(4.0f);
    longIdle.SetLooping(true);
    AnimatorOverrideController shared(&rig.controller);
    // There is one entry for each of the rig's four clips, counted before a replacement is set; an
    // entry without one gives null, as the check on `shared` below shows.
    EXPECT_EQ(shared.GetOverridesCount(), 4);
    Animator* first = rig.Make("first");
    Animator* second = rig.Make("second");
    first->SetRuntimeAnimatorController(&shared);
    second->SetRuntimeAnimatorController(&shared);

    // Each object gets its own copy over the shared one, with the same overrides (as a wake would do).
    first->SetFloat("Speed", 0.05f);
    first->Evaluate(0.5f);
    // The first animator plays `shared` at this point, so the chain is `own` over `shared` over
    // the rig's controller.
    AnimatorOverrideController own(first->GetRuntimeAnimatorController());
    own.ApplyOverrides(shared.GetOverrides());
    first->SetRuntimeAnimatorController(&own);
    // The value 0.05 differs from the default 0, so it shows that parameters survive the swap, and
    // it is below the 0.1 that would start a transition out of Idle.
    EXPECT_FLOAT_EQ(first->GetFloat("Speed"), 0.05f);                              // values stay
    EXPECT_FLOAT_EQ(first->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f); // and the playing state
    // The replacement reaches the playing state at once: its length reads 4 s without setting the
    // controller again. The second animator and `shared` are untouched.
    EXPECT_TRUE(own.SetClip("Idle", &longIdle));
    EXPECT_EQ(own.GetClip("Idle"), &longIdle);
    EXPECT_EQ(first->GetCurrentAnimatorStateInfo(0).length, 4.0f);
    EXPECT_EQ(second->GetCurrentAnimatorStateInfo(0).length, 2.0f);
    EXPECT_EQ(shared.GetClip("Idle"), nullptr);
    const std::vector<AnimationClip*> clips = own.GetAnimationClips();
    EXPECT_NE(std::find(clips.begin(), clips.end(), &longIdle), clips.end());

    // Replacements are looked up by the original clip's name. An unknown name gives false and a
    // warning, whose quotes are empty because `own` was given no name.
    EXPECT_FALSE(own.SetClip("Swim", &longIdle));
    EXPECT_EQ(log.Count(LogType::Warning, "AnimatorOverrideController '': its controller plays no clip \"Swim\"."), 1);
    shared.SetRuntimeAnimatorController(&own); // own is built on shared: a loop
    // The refused assignment leaves the former source in place, so `shared` goes on working.
    EXPECT_EQ(shared.GetRuntimeAnimatorController(), &rig.controller);
    EXPECT_EQ(log.Count(LogType::Error), 1);

    // A destroyed controller leaves the animator without one.
    Object::Destroy(&own);
    // The animator's queries answer with zero values once its controller is gone.
    EXPECT_EQ(first->GetParameterCount(), 0);
    EXPECT_EQ(first->GetCurrentAnimatorStateInfo(0).shortNameHash, 0);
}

// Three animators share one clip of 2 s and differ in update mode and enabled state, so a single
// frame shows how each one's time is derived.
TEST(AnimatorFrame, TheAnimationStepAdvancesEnabledAnimatorsByGameTimeBetweenUpdateAndLateUpdate)
{
    Rig rig;
    Journal journal;
    Animator* scaled = rig.Make("scaled");
    Animator* unscaled = rig.Make("unscaled");
    unscaled->SetUpdateMode(AnimatorUpdateMode::UnscaledTime);
    Animator* stopped = rig.Make("stopped");
    stopped->SetEnabled(false);
    // The clip belongs to the shared controller, so adding the event after the animators were made
    // still reaches them.
    rig.idle.AddEvent(Footstep(0.1f, 1));
    scaled->GetGameObject()->AddComponent<enginetest::Recorder>(journal, "r");
    scaled->GetGameObject()->AddComponent<AnimatorListener>(journal);
    // A frame of no time gets the new components' first callbacks over with; the journal is then
    // cleared so that it holds one ordinary frame.
    Engine::Step(0.0f);
    journal.clear();

    Time::SetTimeScale(0.5f);
    // The frame is 1 s long and game time is halved: the scaled animator advances 0.5 s, 0.25 of
    // the clip, and the unscaled one 1 s, 0.5 of it.
    Engine::Step(1.0f);
    // The time scale is global state, so it is put back before the checks and does not leak into
    // later tests.
    Time::SetTimeScale(1.0f);
    EXPECT_FLOAT_EQ(scaled->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);
    EXPECT_FLOAT_EQ(unscaled->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
    EXPECT_FLOAT_EQ(stopped->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
    // The clip event and the IK call fall between Update and LateUpdate, so LateUpdate can rely on
    // the frame's animation being done.
    EXPECT_EQ(journal, (Journal{"r.Update", "Footstep 1", "OnAnimatorIK 1", "r.LateUpdate"}));
}

namespace {

// The documents refer to each other by key: the template to the override controller, that one to
// the controller and clips, the controller to its clips. Loading the template therefore has to
// bring in the whole chain.
struct ControllerFolder : GameFolder {
    ControllerFolder()
    {
        Write("Assets/Anim/Idle.anim", R"({"length": 2, "loop": true,
            "events": [{"time": 1, "functionName": "Footstep", "intParameter": 4, "stringParameter": "x",
                        "objectReferenceParameter": {"key": "Assets/Anim/Wave.anim"}}]})");
        Write("Assets/Anim/Wave.anim", R"({"length": 0.5})");
        // This document has a name of its own, which wins over the file's; the others without one
        // are named after their files.
        Write("Assets/Anim/Big.anim", R"({"name": "BigIdle", "length": 8, "loop": true})");
        Write("Assets/Anim/Hero.controller", R"({
            "parameters": [{"name": "Speed", "type": "float", "default": 0.5}, {"name": "Go", "type": "trigger"}],
            "layers": [{"name": "Base Layer", "defaultState": "Idle", "ikPass": true,
                        "states": [{"name": "Idle", "clip": {"key": "Assets/Anim/Idle.anim"},
                                    "transitions": [{"to": "Wave", "duration": 0.1,
                                                     "conditions": [{"parameter": "Go", "mode": "if"}]}]},
                                   {"name": "Wave", "clip": {"key": "Assets/Anim/Wave.anim"}, "speed": 2,
                                    "transitions": [{"to": "Idle", "exitTime": 1}]}]}]})");
        // An override names the clip it replaces by asset key, while GetClip on the loaded
        // controller looks it up by the clip's name.
        Write("Assets/Anim/Hero.overrideController", R"({"controller": {"key": "Assets/Anim/Hero.controller"},
            "overrides": [{"original": {"key": "Assets/Anim/Idle.anim"}, "override": {"key": "Assets/Anim/Big.anim"}}]})");
        Write("Assets/Hero.template", R"({"name": "Hero", "components": [{"type": "Animator",
            "fields": {"controller": {"key": "Assets/Anim/Hero.overrideController"}, "applyRootMotion": true,
                       "speed": 1.5, "updateMode": 1}}]})");
    }
};

} // namespace

TEST(AnimatorDocuments, ControllersClipsAndOverridesLoadFromTheirDocuments)
{
    ControllerFolder folder;
    CatalogHandle handle = Catalog::LoadAssetAsync<GameObject>("Assets/Hero.template");
    handle.WaitForCompletion();
    // Stopping here keeps a failed load from being dereferenced below, and the handle's error says
    // which document was at fault.
    ASSERT_EQ(handle.Status(), CatalogStatus::Succeeded) << handle.Error();
    auto* animator = handle.Result<GameObject>()->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_TRUE(animator->GetApplyRootMotion());
    EXPECT_EQ(animator->GetSpeed(), 1.5f);
    EXPECT_EQ(animator->GetUpdateMode(), AnimatorUpdateMode::UnscaledTime);
    // The animator holds the base type; the cast proves that the override controller was kept and
    // not flattened into a plain one.
    auto* overrides = dynamic_cast<AnimatorOverrideController*>(animator->GetRuntimeAnimatorController());
    ASSERT_NE(overrides, nullptr);
    EXPECT_EQ(overrides->GetName(), "Hero");
    // The lookup uses the original's name and gives the replacement, whose name comes from its
    // document.
    EXPECT_EQ(overrides->GetClip("Idle")->GetName(), "BigIdle");

    const AnimatorController* controller = overrides->GetSourceController();
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(controller->GetParameters().size(), 2u);
    EXPECT_EQ(controller->GetParameters()[0].defaultFloat, 0.5f);
    EXPECT_EQ(controller->GetParameters()[1].type, AnimatorControllerParameterType::Trigger);
    const AnimatorControllerLayer& layer = controller->GetLayers().at(0);
    EXPECT_TRUE(layer.ikPass);
    EXPECT_EQ(layer.states.at(1).speed, 2.0f);
    // There is no flag for this in the document: writing "exitTime" is what sets hasExitTime, and
    // the transition from Idle, which has conditions alone, leaves it false.
    EXPECT_TRUE(layer.states.at(1).transitions.at(0).hasExitTime);
    EXPECT_FALSE(layer.states.at(0).transitions.at(0).hasExitTime);
    const AnimationClip* idle = layer.states.at(0).clip.Get();
    ASSERT_NE(idle, nullptr);
    ASSERT_EQ(idle->GetEvents().size(), 1u);
    EXPECT_EQ(idle->GetEvents()[0].intParameter, 4);
    // The event's object is itself an asset, loaded along with the clip that mentions it.
    ASSERT_NE(idle->GetEvents()[0].objectReferenceParameter.Get(), nullptr);
    EXPECT_EQ(idle->GetEvents()[0].objectReferenceParameter->GetName(), "Wave");
    // Big's 8 s are read here although the controller's own Idle clip has 2 s.
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).length, 8.0f); // the override's clip
    // The handle is released last, after the checks that use the objects it loaded.
    handle.Release();
}

TEST(AnimatorDocuments, AFaultyControllerFailsItsLoadNamingTheMember)
{
    struct Case {
        const char* document;
        const char* message;
    };
    // Each message is a fragment that has to occur in the error, and many include the path to the
    // faulty member, such as layers[0]: states[0]: transitions[0]. The "if" mode fits the trigger
    // in the folder above but is refused for a float.
    const Case cases[] = {
        {R"({"parameters": [{"name": "A", "type": "colour"}]})", "parameters[0]: \"type\": \"colour\" is not"},
        {R"({"parameters": [{"name": "A", "type": "int"}, {"name": "A", "type": "bool"}]})", "declared twice"},
        {R"({"layers": [{"name": "L", "states": [{"name": "S", "transitions": [{"to": "T", "exitTime": 1}]}]}]})",
         "layers[0]: state \"S\": \"to\": the layer has no state \"T\""},
        {R"({"layers": [{"name": "L", "states": [{"name": "S", "transitions": [{"to": "S"}]}]}]})",
         "layers[0]: states[0]: transitions[0]: a transition needs conditions or an exit time"},
        {R"({"parameters": [{"name": "F", "type": "float"}], "layers": [{"name": "L", "states": [{"name": "S"}],
            "anyState": [{"to": "S", "conditions": [{"parameter": "F", "mode": "if"}]}]}]})",
         "\"mode\": \"if\" does not suit the parameter \"F\""},
        {R"({"layers": [{"name": "L", "defaultState": "Nope", "states": []}]})", "\"defaultState\""},
        {R"({"layers": [{"states": []}]})", "layers[0]: \"name\" is missing"},
        {R"({"layers": {"name": "L"}})", "\"layers\" must be an array"},
        {R"([1, 2])", "must be a JSON object"},
    };
    for (const Case& c : cases) {
        // A new log and folder for each row keep the error count and the single document at this
        // key from mixing with the row before.
        LogCapture log;
        GameFolder folder;
        folder.Write("Assets/Bad.controller", c.document);
        CatalogHandle handle = Catalog::LoadAssetAsync<RuntimeAnimatorController>("Assets/Bad.controller");
        handle.WaitForCompletion();
        EXPECT_EQ(handle.Status(), CatalogStatus::Failed) << c.document;
        // The error has to hold both the reason and the asset's key, so a reader can find the file
        // as well as the member.
        EXPECT_NE(handle.Error().find(c.message), std::string::npos) << handle.Error();
        EXPECT_NE(handle.Error().find("Assets/Bad.controller"), std::string::npos) << handle.Error();
        EXPECT_GE(log.Count(LogType::Error), 1);
        // A failed load still leaves a handle to release, so the next row starts without it.
        handle.Release();
    }
}
