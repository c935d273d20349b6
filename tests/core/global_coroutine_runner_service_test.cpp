// The routine runner: routines on the registry component, the two timed callbacks, stopping, and its registration.
#include "core/global_coroutine_runner_service.h"

#include "core/host_service_manager.h"
#include "tests/support/game_folder.h"
#include "tests/support/log_capture.h"

#include "engine/behaviour.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/time.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Corvane::Common::GlobalCoroutineRunnerService;
using Corvane::Common::HostServiceManager;
using CorvaneTest::FRAME;

using Journal = std::vector<std::string>;

// Drives the routine runner by stepping the engine by hand, so game time advances only where a
// test asks for it. Start sets up the registry and returns the runner; a test then starts a
// routine or a timed callback and checks counters and handles after some frames. This endless
// routine adds one whenever it is resumed, so its counter tells how often it ran. It holds a
// reference, so the counter must outlive the routine. Routines end with the service object that
// carries them.
engine::Routine Counting(int& steps)
{
    for (;;) {
        ++steps;
        co_await engine::WaitForNextFrame{};
    }
}

// Notes the late-update pass, to place the end-of-frame callback after it.
class LateNote : public engine::Behaviour {
public:
    // Keeps a pointer to the journal, which must stay alive as long as the engine updates this
    // component.
    explicit LateNote(Journal& journal) : m_journal(&journal) {}

protected:
    void LateUpdate() override { m_journal->push_back("LateUpdate"); }

private:
    Journal* m_journal;
};

class GlobalCoroutineRunnerServiceTest : public ::testing::Test {
protected:
    // Stage 5 of the start-up: the service object, then the runner.
    GlobalCoroutineRunnerService& Start()
    {
        HostServiceManager::Initialize();
        HostServiceManager::InitializeServiceObject();
        HostServiceManager::Register(std::make_shared<GlobalCoroutineRunnerService>());
        return *GlobalCoroutineRunnerService::Get();
    }

    static void StepFor(float seconds, float frame)
    {
        // The half frame of slack absorbs float rounding in the sum: 0.4 seconds in steps of 0.1
        // gives exactly four frames, the last at about t = 0.3.
        for (float t = 0; t + frame / 2 < seconds; t += frame)
            engine::Engine::Step(frame);
    }

    CorvaneTest::LogCapture log;
};

TEST_F(GlobalCoroutineRunnerServiceTest, GetBeforeRegistrationLogsAndYieldsNull)
{
    EXPECT_EQ(GlobalCoroutineRunnerService::Get(), nullptr);
    EXPECT_EQ(log.Messages(engine::LogType::Error), (std::vector<std::string>{"Service 9 not exist!"}));
}

TEST_F(GlobalCoroutineRunnerServiceTest, StartCoroutineRunsTheFirstStepAtOnceThenEveryFrameUntilStopped)
{
    GlobalCoroutineRunnerService& runner = Start();
    int steps = 0;

    const engine::RoutineHandle handle = runner.StartCoroutine(Counting(steps));
    // The first step runs inside StartCoroutine; the two frames that follow bring the count to 3.
    EXPECT_EQ(steps, 1);
    engine::Engine::Step(FRAME);
    engine::Engine::Step(FRAME);
    EXPECT_EQ(steps, 3);
    EXPECT_FALSE(handle.IsDone());

    // The loop has no end of its own, so IsDone can only become true through this stop.
    runner.StopCoroutine(handle);
    engine::Engine::Step(FRAME);
    EXPECT_EQ(steps, 3);
    EXPECT_TRUE(handle.IsDone());
}

TEST_F(GlobalCoroutineRunnerServiceTest, StopCoroutineLuaIsStopCoroutine)
{
    GlobalCoroutineRunnerService& runner = Start();
    int steps = 0;
    const engine::RoutineHandle handle = runner.StartCoroutine(Counting(steps));

    runner.StopCoroutineLua(handle);
    engine::Engine::Step(FRAME);

    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(handle.IsDone());
}

TEST_F(GlobalCoroutineRunnerServiceTest, WaitSecondCallsOnceAfterThatMuchGameTime)
{
    struct Case {
        const char* name;
        float timeScale;
        float frame;
        float realSeconds; // stepped before the call is due, then one frame more
    };
    // All three stop just short of 0.5 seconds of game time: 27 frames of 1/60 make 0.45, four
    // tenths make 0.4, and nine tenths at half speed make 0.45.
    const std::vector<Case> cases = {
        {"60 frames per second", 1.0f, 1.0f / 60.0f, 0.45f},
        {"tenths", 1.0f, 0.1f, 0.4f},
        {"half speed game time", 0.5f, 0.1f, 0.9f},
    };
    GlobalCoroutineRunnerService& runner = Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set in every round, as the time scale of the previous case would otherwise still apply.
        engine::Time::SetTimeScale(c.timeScale);
        int calls = 0;
        runner.WaitSecond(0.5f, [&calls] { ++calls; });

        StepFor(c.realSeconds, c.frame);
        EXPECT_EQ(calls, 0);
        // Dividing by the time scale turns 0.2 seconds of game time into real time, 0.4 at half
        // speed, which takes every case past 0.5. The further second shows that the call is not
        // repeated.
        StepFor(0.2f / c.timeScale, c.frame);
        EXPECT_EQ(calls, 1);
        StepFor(1.0f, c.frame);
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(GlobalCoroutineRunnerServiceTest, AStoppedWaitSecondNeverCalls)
{
    GlobalCoroutineRunnerService& runner = Start();
    int calls = 0;
    const engine::RoutineHandle handle = runner.WaitSecond(0.5f, [&calls] { ++calls; });

    runner.StopCoroutine(handle);
    StepFor(1.0f, 0.1f);

    EXPECT_EQ(calls, 0);
}

TEST_F(GlobalCoroutineRunnerServiceTest, WaitEndOfFrameCallsOnceAfterTheFramesLateUpdate)
{
    GlobalCoroutineRunnerService& runner = Start();
    Journal journal;
    engine::GameObject::Create("late")->AddComponent<LateNote>(journal);
    // Lets the new component go through its first frame; clearing the journal afterwards leaves
    // only entries made after the callback is requested.
    engine::Engine::Step(FRAME);
    journal.clear();

    runner.WaitEndOfFrame([&journal] { journal.push_back("end of frame"); });
    // The request itself calls nothing. The first frame then notes LateUpdate before the callback,
    // and the second notes LateUpdate alone.
    EXPECT_TRUE(journal.empty());
    engine::Engine::Step(FRAME);
    engine::Engine::Step(FRAME);

    EXPECT_EQ(journal, (Journal{"LateUpdate", "end of frame", "LateUpdate"}));
}

TEST_F(GlobalCoroutineRunnerServiceTest, ANullCallbackFailsOnlyItsRoutine)
{
    GlobalCoroutineRunnerService& runner = Start();
    int calls = 0;
    // A null callback is accepted here and fails only when it is due. The two failures are logged
    // as exceptions, and the third request, due at the same time as the first, must still be
    // served.
    runner.WaitSecond(0.1f, nullptr);
    runner.WaitEndOfFrame(nullptr);
    runner.WaitSecond(0.1f, [&calls] { ++calls; });

    StepFor(0.3f, 0.1f);

    EXPECT_EQ(log.Count(engine::LogType::Exception), 2);
    EXPECT_EQ(calls, 1);
}

TEST_F(GlobalCoroutineRunnerServiceTest, StopAllAndDestroyStopEveryRoutine)
{
    struct Case {
        const char* name;
        std::function<void(GlobalCoroutineRunnerService&)> stop;
    };
    const std::vector<Case> cases = {
        {"StopAllCoroutines", [](GlobalCoroutineRunnerService& runner) { runner.StopAllCoroutines(); }},
        {"teardown", [](GlobalCoroutineRunnerService&) { HostServiceManager::Shutdown(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new runner for every case. The counters below are captured by reference and end with
        // the round, so no routine may outlive it.
        GlobalCoroutineRunnerService& runner = Start();
        int steps = 0;
        int calls = 0;
        runner.StartCoroutine(Counting(steps));
        runner.WaitSecond(0.2f, [&calls] { ++calls; });
        runner.WaitEndOfFrame([&calls] { ++calls; });

        c.stop(runner);
        StepFor(0.5f, 0.1f);

        // The single step is the one made inside StartCoroutine; after the stop nothing was
        // resumed and no callback came.
        EXPECT_EQ(steps, 1);
        EXPECT_EQ(calls, 0);
        // StopAllCoroutines leaves the registry running, while the teardown case has already shut
        // it down, so the shutdown must depend on the state.
        if (HostServiceManager::Initialized())
            HostServiceManager::Shutdown();
        // The service object is still there after the shutdown. It is removed at once so that the
        // next round's Start sets up its own.
        engine::Object::DestroyImmediate(HostServiceManager::Instance()->GetGameObject());
    }
}

TEST_F(GlobalCoroutineRunnerServiceTest, OnceTheServiceObjectIsGoneStoppingDoesNothingAndStartingIsRefused)
{
    GlobalCoroutineRunnerService& runner = Start();
    int steps = 0;
    const engine::RoutineHandle running = runner.StartCoroutine(Counting(steps));
    // Destroys only the object that carries the routines. The registry is not shut down, so the
    // runner reference can still be used below.
    engine::Object::DestroyImmediate(HostServiceManager::Instance()->GetGameObject());

    runner.StopAllCoroutines();
    runner.StopCoroutine(running);
    const engine::RoutineHandle refused = runner.StartCoroutine(Counting(steps));

    // A refused start returns a handle that is already done instead of throwing. The count of 1
    // comes from the first routine, so the refused one did not run even its first step.
    EXPECT_TRUE(refused.IsDone());
    EXPECT_EQ(steps, 1);
    // The one error belongs to the refused start; the two stop calls before it are silent.
    EXPECT_EQ(log.Count(engine::LogType::Error), 1);
}

} // namespace
