// Routines: each kind of wait, stopping, failures, and the owner's life ending them.
#include "engine/async_operation.h"
#include "engine/behaviour.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/routine.h"
#include "engine/time.h"

#include "tests/engine/engine_test_support.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace engine;
using enginetest::Filter;
using enginetest::Journal;
using CorvaneTest::LogCapture;
using enginetest::Recorder;

namespace {

// Notes the frame in which each step runs.
std::string At(const std::string& what) { return what + "@" + std::to_string(Time::GetFrameCount()); }

// The routine's frame stores the journal as a reference, so the journal must outlive the routine.
// The same holds for the other routines here that take one.
Routine WaitsForNextFrame(Journal& journal)
{
    journal.push_back(At("first step"));
    co_await WaitForNextFrame{};
    journal.push_back(At("second step"));
    co_await WaitForNextFrame{};
    journal.push_back(At("third step"));
}

Routine WaitsForSeconds(Journal& journal, float seconds)
{
    co_await WaitForSeconds{seconds};
    journal.push_back(At("after seconds"));
}

// It waits twice because the second wait begins while the end of a frame is being handled, and
// must then last until the end of the next frame.
Routine WaitsForEndOfFrame(Journal& journal)
{
    co_await WaitForEndOfFrame{};
    journal.push_back(At("end of frame"));
    co_await WaitForEndOfFrame{};
    journal.push_back(At("end of frame"));
}

// The condition reads the caller's flag through a reference, so later changes are seen, and the
// flag must stay alive for as long as the routine waits.
Routine WaitsUntil(Journal& journal, const bool& flag)
{
    co_await WaitUntil{[&flag] { return flag; }};
    journal.push_back(At("condition met"));
}

// The pointer is taken by value, so the routine's frame holds its own share and keeps the
// operation alive during the wait.
Routine WaitsForOperation(Journal& journal, std::shared_ptr<AsyncOperation> operation)
{
    co_await operation;
    journal.push_back(At("operation done"));
}

// Here the caller owns the operation and must keep it alive until the wait ends. A failure comes
// out of the co_await itself, which is why the await sits inside the try.
Routine WaitsForOperationByReference(Journal& journal, AsyncOperation& operation)
{
    try {
        co_await operation;
        journal.push_back("succeeded");
    } catch (const std::exception& e) {
        journal.push_back(std::string("caught ") + e.what());
    }
}

// The wait before the throw makes the failure happen inside Engine::Step rather than inside
// StartCoroutine.
Routine Throws(Journal& journal)
{
    journal.push_back("before");
    co_await WaitForNextFrame{};
    throw std::runtime_error("routine failed");
}

// Runs until something stops it. The first increment happens at the start, so after n further
// steps the counter stands at n + 1; the tests below rely on this to see when a routine stopped.
Routine Counts(int& counter)
{
    for (;;) {
        ++counter;
        co_await WaitForNextFrame{};
    }
}

Routine WaitsForRoutine(Journal& journal, RoutineHandle inner)
{
    co_await inner;
    journal.push_back(At("inner done"));
}

// The owner writes its own life events into the same journal as the routines, with its name in
// front, and the fixture filters them out again before comparing.
class Routines : public ::testing::Test {
protected:
    void SetUp() override { owner = GameObject::Create("owner")->AddComponent<Recorder>(journal, "owner"); }

    Journal Only() const
    {
        Journal steps;
        for (const std::string& entry : journal) {
            // Searching backwards from position 0 can only match at the very front, so this is a
            // test for the prefix. Entries of other recorders, such as those named runner, are
            // kept.
            if (entry.rfind("owner.", 0) != 0)
                steps.push_back(entry);
        }
        return steps;
    }

    Journal journal;
    Recorder* owner = nullptr;
};

} // namespace

TEST_F(Routines, NextFrameResumesOncePerFrameAndTheFirstStepRunsAtOnce)
{
    RoutineHandle handle = owner->StartCoroutine(WaitsForNextFrame(journal));
    // The stamp shows that the first step ran inside StartCoroutine, before any frame was stepped.
    EXPECT_EQ(Only(), (Journal{"first step@0"}));
    EXPECT_FALSE(handle.IsDone());
    Engine::Step(0.1f);
    Engine::Step(0.1f);
    // The routine is finished after two steps; the third shows that nothing more is written once
    // it is done.
    Engine::Step(0.1f);
    EXPECT_EQ(Only(), (Journal{"first step@0", "second step@1", "third step@2"}));
    EXPECT_TRUE(handle.IsDone());
}

// Game time grows by step times scale each frame. A wait of 0.5 s at scale 2 in steps of 0.1 s
// goes 0.2, 0.4, 0.6 and ends in frame 3; a wait of 0 s still takes one frame.
TEST_F(Routines, SecondsFollowScaledGameTime)
{
    struct Case {
        float seconds;
        float timeScale;
        float step;
        std::int64_t frame; // frame in which the wait ends
    };
    // 0.5 s in steps of 0.25 s ends exactly on the boundary, where the sum is exact.
    const std::vector<Case> cases = {
        {0.5f, 1.0f, 0.1f, 5}, {0.0f, 1.0f, 0.1f, 1}, {0.5f, 2.0f, 0.1f, 3}, {0.25f, 1.0f, 0.1f, 3}, {0.5f, 1.0f, 0.25f, 2}};
    for (const Case& c : cases) {
        journal.clear();
        Time::SetTimeScale(c.timeScale);
        // The frame count runs on from case to case, so the expected frame is counted from here.
        const std::int64_t start = Time::GetFrameCount();
        RoutineHandle handle = owner->StartCoroutine(WaitsForSeconds(journal, c.seconds));
        // The limit of 10 steps turns a wait that does not end into a failed comparison instead of
        // an endless loop.
        for (int i = 0; i < 10 && !handle.IsDone(); ++i)
            Engine::Step(c.step);
        EXPECT_EQ(Only(), (Journal{"after seconds@" + std::to_string(start + c.frame)}))
            << c.seconds << " s at scale " << c.timeScale << " in steps of " << c.step;
    }
}

TEST_F(Routines, EndOfFrameResumesInTheCurrentFrameWhenAwaitedBeforeItsEnd)
{
    // Starting the routine from Update puts its first wait inside frame 2, before that frame is
    // rendered. It then resumes in frame 2 and, after its second wait, in frame 3.
    owner->onUpdate = [this](Recorder& self) {
        if (Time::GetFrameCount() == 2)
            self.StartCoroutine(WaitsForEndOfFrame(journal));
    };
    // The render entries mark the order within a frame: the end-of-frame step comes after
    // rendering.
    Engine::AddRender([this] { journal.push_back(At("render")); });
    for (int i = 0; i < 4; ++i)
        Engine::Step(0.1f);
    EXPECT_EQ(Only(), (Journal{"render@1", "render@2", "end of frame@2", "render@3", "end of frame@3", "render@4"}));
}

TEST_F(Routines, EndOfFrameAwaitedBetweenFramesWaitsForTheNextFrame)
{
    Engine::Step(0.1f);
    // Frame 1 is already over, so the first wait ends in frame 2. The routine is then left waiting
    // a second time, hence the single entry.
    owner->StartCoroutine(WaitsForEndOfFrame(journal));
    Engine::Step(0.1f);
    EXPECT_EQ(Only(), (Journal{"end of frame@2"}));
}

TEST_F(Routines, WaitUntilIsAskedEachFrameFromTheNextOne)
{
    bool flag = true;
    owner->StartCoroutine(WaitsUntil(journal, flag));
    EXPECT_TRUE(Only().empty()) << "even a condition already true waits for the next frame";
    Engine::Step(0.1f);
    EXPECT_EQ(Only(), (Journal{"condition met@1"}));

    journal.clear();
    flag = false;
    // This second wait starts at frame count 1. The condition is false in frames 2 and 3, and the
    // flag set after them is noticed in frame 4.
    owner->StartCoroutine(WaitsUntil(journal, flag));
    Engine::Step(0.1f);
    Engine::Step(0.1f);
    EXPECT_TRUE(Only().empty());
    flag = true;
    Engine::Step(0.1f);
    EXPECT_EQ(Only(), (Journal{"condition met@4"}));
}

// Completing or failing an operation does not resume its routine on the spot. Both happen between
// frames here, and the routines go on in the next step, in the order they were started.
TEST_F(Routines, AwaitedOperationResumesTheFrameItIsDoneAndRethrowsItsFailure)
{
    auto operation = std::make_shared<AsyncOperation>();
    AsyncOperation failing;
    owner->StartCoroutine(WaitsForOperation(journal, operation));
    owner->StartCoroutine(WaitsForOperationByReference(journal, failing));
    Engine::Step(0.1f);
    operation->Complete();
    failing.Fail(std::make_exception_ptr(std::runtime_error("no service")));
    Engine::Step(0.1f);
    EXPECT_EQ(Only(), (Journal{"operation done@2", "caught no service"}));
}

TEST_F(Routines, AwaitingAnotherRoutineWaitsForItsEnd)
{
    RoutineHandle inner = owner->StartCoroutine(WaitsForNextFrame(journal));
    owner->StartCoroutine(WaitsForRoutine(journal, inner));
    for (int i = 0; i < 4; ++i)
        Engine::Step(0.1f);
    // The inner routine comes first in the pass, so the outer one sees it done in the same frame.
    EXPECT_EQ(Only(), (Journal{"first step@0", "second step@1", "third step@2", "inner done@2"}));
}

// The throwing routine fails in the first step while the other goes on: one count at the start and
// one per step gives 3. The exception does not leave Engine::Step but is logged with its own text.
TEST_F(Routines, AnEscapingExceptionEndsThatRoutineOnly)
{
    LogCapture log;
    int counter = 0;
    RoutineHandle failing = owner->StartCoroutine(Throws(journal));
    RoutineHandle counting = owner->StartCoroutine(Counts(counter));
    Engine::Step(0.1f);
    Engine::Step(0.1f);
    EXPECT_TRUE(failing.IsDone());
    EXPECT_FALSE(counting.IsDone());
    EXPECT_EQ(counter, 3);
    EXPECT_EQ(log.Messages(LogType::Exception), (std::vector<std::string>{"routine failed"}));
}

TEST_F(Routines, AFailingConditionEndsItsRoutine)
{
    LogCapture log;
    Journal steps;
    // A coroutine's frame keeps its parameters but not the captures of the lambda that made it, so
    // this lambda captures nothing.
    auto failing = [](Journal&) -> Routine {
        co_await WaitUntil{[]() -> bool { throw std::runtime_error("condition failed"); }};
    };
    RoutineHandle handle = owner->StartCoroutine(failing(steps));
    Engine::Step(0.1f);
    EXPECT_TRUE(handle.IsDone());
    EXPECT_EQ(log.Messages(LogType::Exception), (std::vector<std::string>{"condition failed"}));
}

// In each case the condition ends the routine that is asking it and then answers true, which would
// normally resume that routine. The end must win over the answer.
TEST_F(Routines, AConditionThatEndsItsOwnRoutineIsNotResumedAfterIt)
{
    struct Case {
        const char* name;
        std::function<void(Recorder&, const RoutineHandle&)> end;
    };
    const std::vector<Case> cases = {
        {"stops itself", [](Recorder& r, const RoutineHandle& self) { r.StopCoroutine(self); }},
        {"stops all", [](Recorder& r, const RoutineHandle&) { r.StopAllCoroutines(); }},
        {"deactivates the owner", [](Recorder& r, const RoutineHandle&) { r.GetGameObject()->SetActive(false); }},
        {"destroys the owner", [](Recorder& r, const RoutineHandle&) { Object::Destroy(r.GetGameObject()); }},
        {"destroys the owner at once",
         [](Recorder& r, const RoutineHandle&) { Object::DestroyImmediate(r.GetGameObject()); }},
    };
    // The condition reads its own captures after ending the routine, so its frame must still be there.
    auto waits = [](Journal& journal, WaitUntil wait) -> Routine {
        co_await wait;
        journal.push_back("resumed");
    };
    for (const Case& c : cases) {
        journal.clear();
        // Each case gets a fresh runner, because some of them destroy or deactivate it.
        Recorder* runner = GameObject::Create("runner")->AddComponent<Recorder>(journal, "runner");
        // The handle is filled only when StartCoroutine returns, while the condition already needs
        // it, so the two share it through a pointer. This works because the condition is first
        // asked in the next frame.
        auto handle = std::make_shared<RoutineHandle>();
        // Shared with the condition so that the test can still read the result after the routine
        // and its frame have ended.
        auto ended = std::make_shared<bool>(false);
        *handle = runner->StartCoroutine(waits(journal, WaitUntil{[runner, handle, ended, &c] {
            c.end(*runner, *handle);
            *ended = true;
            return *ended;
        }}));
        Engine::Step(0.1f);
        EXPECT_TRUE(*ended) << c.name;
        EXPECT_TRUE(handle->IsDone()) << c.name;
        EXPECT_TRUE(Filter(journal, "resumed").empty()) << c.name;
    }
}

TEST_F(Routines, StopOneOrAll)
{
    int first = 0;
    int second = 0;
    RoutineHandle a = owner->StartCoroutine(Counts(first));
    RoutineHandle b = owner->StartCoroutine(Counts(second));
    Engine::Step(0.1f);
    // Stopping takes effect at once, so the handle reads done before the next step. The first
    // counter stays at 2, from the start and one step, while the second goes on to 3.
    owner->StopCoroutine(a);
    EXPECT_TRUE(a.IsDone());
    Engine::Step(0.1f);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 3);
    owner->StopAllCoroutines();
    Engine::Step(0.1f);
    EXPECT_EQ(second, 3);
    EXPECT_TRUE(b.IsDone());
}

// The handle is passed by reference because it is assigned only after the routine has started. The
// first wait makes sure it is filled before the routine uses it.
TEST_F(Routines, StoppingItselfFromInsideAStep)
{
    RoutineHandle handle;
    auto selfStopping = [](Recorder& owner, RoutineHandle& self, Journal& journal) -> Routine {
        co_await WaitForNextFrame{};
        // Stopping does not cut off the step that is running. The line after it still runs, and
        // the routine then stays suspended at its next wait.
        owner.StopCoroutine(self);
        journal.push_back("after stop");
        co_await WaitForNextFrame{};
        journal.push_back("never");
    };
    handle = owner->StartCoroutine(selfStopping(*owner, handle, journal));
    Engine::Step(0.1f);
    Engine::Step(0.1f);
    EXPECT_EQ(Only(), (Journal{"after stop"}));
    EXPECT_TRUE(handle.IsDone());
}

// Each case ends the owner after one step, when the counter is 2. The handle must read done before
// the next step, and that step must not raise the counter.
TEST_F(Routines, TheOwnerBecomingInactiveOrDestroyedStopsThem)
{
    struct Case {
        const char* name;
        std::function<void(GameObject&)> end;
    };
    const std::vector<Case> cases = {
        {"object deactivated", [](GameObject& o) { o.SetActive(false); }},
        {"parent deactivated",
         [](GameObject& o) {
             // The object's own active flag is left alone here; it becomes inactive only through
             // its new parent.
             GameObject* parent = GameObject::Create("parent");
             o.GetTransform()->SetParent(parent->GetTransform());
             parent->SetActive(false);
         }},
        {"destroyed", [](GameObject& o) { Object::Destroy(&o); }},
        {"behaviour removed", [](GameObject& o) { o.RemoveComponent<Recorder>(); }},
    };
    for (const Case& c : cases) {
        Recorder* runner = GameObject::Create("runner")->AddComponent<Recorder>(journal, "runner");
        int counter = 0;
        RoutineHandle handle = runner->StartCoroutine(Counts(counter));
        Engine::Step(0.1f);
        c.end(*runner->GetGameObject());
        EXPECT_TRUE(handle.IsDone()) << c.name;
        Engine::Step(0.1f);
        EXPECT_EQ(counter, 2) << c.name;
    }
}

// Routines depend on the object being active and not on the behaviour being enabled, so the count
// still rises from 1 to 2.
TEST_F(Routines, DisablingTheBehaviourKeepsThemRunning)
{
    int counter = 0;
    owner->StartCoroutine(Counts(counter));
    owner->SetEnabled(false);
    Engine::Step(0.1f);
    EXPECT_EQ(counter, 2);
}

// A refused start does not run even the first step. It gives back a handle that already reads done
// and logs one error.
TEST_F(Routines, NoneStartsOnAnInactiveObject)
{
    LogCapture log;
    owner->GetGameObject()->SetActive(false);
    int counter = 0;
    RoutineHandle handle = owner->StartCoroutine(Counts(counter));
    EXPECT_TRUE(handle.IsDone());
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(log.Messages(LogType::Error).size(), 1u);
}

TEST_F(Routines, ARoutineNeverStartedIsDiscarded)
{
    int counter = 0;
    {
        // Calling the function only creates the routine; its body waits for StartCoroutine.
        // Leaving the scope drops it with the counter untouched.
        Routine unused = Counts(counter);
    }
    EXPECT_EQ(counter, 0);
    // A handle without a routine reads done, so callers need no separate check for an empty one.
    EXPECT_TRUE(RoutineHandle().IsDone());
}
