// The online-services stand-in: completion only in a later frame's pump, failure on request.
#include "engine/behaviour.h"
#include "engine/engine.h"
#include "engine/online_services.h"
#include "engine/time.h"

#include "tests/engine/engine_test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace engine;
using enginetest::Journal;
using enginetest::Recorder;

namespace {

// Takes the journal by reference, so the journal must outlive the coroutine.
Routine AwaitServices(Journal& journal)
{
    // A failed operation surfaces as an exception at the co_await, inside the coroutine, so an
    // ordinary catch handles it. On success the frame number is journalled to show when the
    // routine resumed.
    try {
        co_await OnlineServices::InitializeAsync("dev");
        journal.push_back("ready@" + std::to_string(Time::GetFrameCount()));
    } catch (const std::exception& e) {
        journal.push_back(std::string("failed: ") + e.what());
    }
}

} // namespace

TEST(OnlineServices, CompletesInTheNextFramesPumpNeverInsideTheCall)
{
    Engine::Step(0.1f);
    std::shared_ptr<AsyncOperation> operation = OnlineServices::InitializeAsync("dev");
    EXPECT_FALSE(operation->IsDone());
    EXPECT_FALSE(OnlineServices::IsInitialized());
    // The environment is set within the call, while the initialised flag waits for the pump.
    EXPECT_EQ(OnlineServices::GetEnvironment(), "dev");

    bool doneInPump = false;
    // Added after InitializeAsync, so it runs later in the same frame and sees whether the
    // operation was completed before it.
    Engine::AddPump([&] { doneInPump = operation->IsDone(); });
    Engine::Step(0.1f);
    EXPECT_TRUE(doneInPump) << "completed by a pump that runs before later pumps";
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FALSE(operation->IsFailed());
    EXPECT_EQ(operation->GetProgress(), 1.0f);
    EXPECT_TRUE(OnlineServices::IsInitialized());
}

TEST(OnlineServices, StartedInsideAPumpCompletesOneFrameLater)
{
    std::shared_ptr<AsyncOperation> operation;
    Engine::AddPump([&] {
        // Starts the operation only in the first frame; the pump runs again in the second and must
        // not replace it.
        if (!operation)
            operation = OnlineServices::InitializeAsync();
    });
    Engine::Step(0.1f);
    ASSERT_TRUE(operation);
    // The pump that started the operation belongs to this frame, so completion has to wait for the
    // next one.
    EXPECT_FALSE(operation->IsDone());
    Engine::Step(0.1f);
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(OnlineServices::GetEnvironment(), "");
}

TEST(OnlineServices, AwaitingRoutineSeesTheFailureOrResumesAfterThePump)
{
    // The failing case runs first: a failure must not mark the services initialised.
    const std::vector<std::optional<std::string>> failures = {"services unavailable", std::nullopt};
    for (const std::optional<std::string>& failure : failures) {
        Journal journal;
        OnlineServices::SetInitializeFailure(failure);
        Recorder* owner = GameObject::Create("starter")->AddComponent<Recorder>(journal, "starter");
        // The coroutine runs up to its co_await when started, and the next frame completes the
        // operation. Started at frame 5, it journals "ready@6".
        const std::int64_t start = Time::GetFrameCount();
        owner->StartCoroutine(AwaitServices(journal));
        Engine::Step(0.1f);
        // A second frame leaves room for a late resume, which would then show up as a wrong frame
        // number, not as a missing entry.
        Engine::Step(0.1f);
        const std::string expected = failure ? "failed: " + *failure : "ready@" + std::to_string(start + 1);
        EXPECT_EQ(enginetest::Filter(journal, failure ? "failed" : "ready"), Journal{expected});
        EXPECT_EQ(OnlineServices::IsInitialized(), !failure.has_value());
        // Takes the owner away before the journal it writes to goes out of scope at the end of the
        // round.
        Object::DestroyImmediate(owner->GetGameObject());
    }
    // The failed attempt counts as a call too.
    EXPECT_EQ(OnlineServices::GetInitializeCallCount(), 2);
}

TEST(Analytics, RecordsThatCollectionStarted)
{
    // Needs the flag to be clear on entry, so no earlier test in the same process may leave it
    // set.
    EXPECT_FALSE(Analytics::IsDataCollectionStarted());
    Analytics::StartDataCollection();
    EXPECT_TRUE(Analytics::IsDataCollectionStarted());
}
