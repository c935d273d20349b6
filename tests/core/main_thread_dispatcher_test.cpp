// The main-thread dispatcher: its live instance, the locked queue, the drain and work handed over from other threads.
#include "core/main_thread_dispatcher.h"

#include "core/errors.h"
#include "tests/support/game_folder.h"
#include "tests/support/log_capture.h"

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/time.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Corvane::Common::MainThreadDispatcher;
using CorvaneTest::FRAME;

using namespace std::chrono_literals;

// Long enough to mean "never" for a hand-over that should take microseconds; only a deadlock reaches it.
constexpr auto DEADLOCK = 20s;

// The new dispatcher counts as alive as soon as this returns. Most tests still step one frame
// before they queue work, so that the frame they check is not the dispatcher's first.
MainThreadDispatcher* CreateDispatcher(const char* name = "dispatcher")
{
    return engine::GameObject::Create(name)->AddComponent<MainThreadDispatcher>();
}

// A journal that worker threads and the main thread may write at once.
class Journal {
public:
    void Add(std::string entry)
    {
        std::lock_guard guard(m_lock);
        m_entries.push_back(std::move(entry));
    }
    // Returns a copy made under the lock, so the caller can compare it while other threads go on
    // writing.
    std::vector<std::string> Entries() const
    {
        std::lock_guard guard(m_lock);
        return m_entries;
    }

private:
    // Mutable because the const Entries has to lock it too.
    mutable std::mutex m_lock;
    std::vector<std::string> m_entries;
};

TEST(MainThreadDispatcherTest, InstanceThrowsUntilADispatcherIsAlive)
{
    EXPECT_FALSE(MainThreadDispatcher::Exists());
    try {
        MainThreadDispatcher::Instance();
        FAIL() << "Instance without a dispatcher must throw";
    } catch (const Corvane::InvalidOperationException& error) {
        EXPECT_STREQ(error.what(),
                     "MainThreadDispatcher could not find the MainThreadDispatcher object. Please ensure you have "
                     "added the MainThreadExecutor object to your scene.");
    }

    MainThreadDispatcher* dispatcher = CreateDispatcher();
    EXPECT_TRUE(MainThreadDispatcher::Exists());
    EXPECT_EQ(&MainThreadDispatcher::Instance(), dispatcher);

    // Takes effect at once: the dispatcher is gone without a frame in between.
    engine::Object::DestroyImmediate(dispatcher->GetGameObject());
    EXPECT_FALSE(MainThreadDispatcher::Exists());
    EXPECT_THROW(MainThreadDispatcher::Instance(), Corvane::InvalidOperationException);
}

TEST(MainThreadDispatcherTest, ActionsFromOtherThreadsRunOnTheMainThreadInTheNextDrainInOrder)
{
    CreateDispatcher();
    engine::Engine::Step(FRAME);
    const std::thread::id mainThread = std::this_thread::get_id();
    Journal journal;
    // Atomic because a failure would mean that several threads count here at the same time.
    std::atomic<int> offMainThread{0};

    constexpr int THREADS = 4;
    constexpr int ACTIONS = 100;
    std::vector<std::thread> producers;
    for (int t = 0; t < THREADS; ++t) {
        // t is copied because the loop variable changes while the thread runs. The references stay
        // valid, since the producers are joined further down in the same scope.
        producers.emplace_back([&, t] {
            // Workers reach the dispatcher the way the file loader does.
            MainThreadDispatcher& dispatcher = MainThreadDispatcher::Instance();
            for (int i = 0; i < ACTIONS; ++i) {
                // The action runs after its producer has ended, so it needs its own copies of t
                // and i.
                dispatcher.Enqueue([&, t, i] {
                    if (std::this_thread::get_id() != mainThread)
                        ++offMainThread;
                    journal.Add(std::to_string(t) + ":" + std::to_string(i));
                });
            }
        });
    }
    for (std::thread& producer : producers)
        producer.join();
    EXPECT_TRUE(journal.Entries().empty()) << "nothing runs outside a drain";

    engine::Engine::Step(FRAME);

    const std::vector<std::string> entries = journal.Entries();
    // Four producers with 100 actions each give 400 entries, so a lost or doubled action shows
    // here.
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(THREADS * ACTIONS));
    EXPECT_EQ(offMainThread.load(), 0);
    // Each producer's actions keep the order in which it queued them.
    std::vector<int> next(THREADS, 0);
    // The producers may interleave in any way. An entry such as "2:57" belongs to producer 2 and
    // must come when next[2] is 57, which then becomes 58.
    for (const std::string& entry : entries) {
        const int thread = std::stoi(entry.substr(0, entry.find(':')));
        EXPECT_EQ(entry, std::to_string(thread) + ":" + std::to_string(next[thread]++));
    }
}

TEST(MainThreadDispatcherTest, AnActionQueuedDuringTheDrainRunsInTheSameDrain)
{
    MainThreadDispatcher* dispatcher = CreateDispatcher();
    engine::Engine::Step(FRAME);
    Journal journal;
    // The inner action joins the end of the queue, behind "second", which was queued before the
    // drain began. One step runs all three, so the drain goes on until the queue is empty.
    dispatcher->Enqueue([&] {
        journal.Add("first");
        dispatcher->Enqueue([&] { journal.Add("queued by first"); });
    });
    dispatcher->Enqueue([&] { journal.Add("second"); });

    engine::Engine::Step(FRAME);

    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"first", "second", "queued by first"}));
}

TEST(MainThreadDispatcherTest, AnotherThreadMayEnqueueWhileAnActionOfTheDrainWaitsForIt)
{
    MainThreadDispatcher* dispatcher = CreateDispatcher();
    engine::Engine::Step(FRAME);
    Journal journal;
    std::promise<void> go;
    std::promise<void> queued;
    // Waits for go, which is set inside a running action, so this Enqueue falls into the middle of
    // the drain.
    std::thread producer([&] {
        go.get_future().wait();
        dispatcher->Enqueue([&] { journal.Add("from the worker"); });
        queued.set_value();
    });
    bool handedOver = false;
    dispatcher->Enqueue([&] {
        journal.Add("waiting action");
        go.set_value();
        // Were the lock held while actions run, the worker could not queue and this would never end.
        handedOver = queued.get_future().wait_for(DEADLOCK) == std::future_status::ready;
    });

    engine::Engine::Step(FRAME);
    // With the lock held, the wait would end at the deadline, the action would return and the
    // worker could finish. The test then fails at handedOver instead of hanging here.
    producer.join();

    EXPECT_TRUE(handedOver);
    // The worker's action was in the queue before the waiting action returned, so the same drain
    // picks it up.
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"waiting action", "from the worker"}));
}

TEST(MainThreadDispatcherTest, AThrowingActionIsLoggedAndTheDrainGoesOn)
{
    MainThreadDispatcher* dispatcher = CreateDispatcher();
    engine::Engine::Step(FRAME);
    CorvaneTest::LogCapture log;
    Journal journal;
    dispatcher->Enqueue([] { throw std::runtime_error("action failed"); });
    dispatcher->Enqueue([&] { journal.Add("next"); });

    engine::Engine::Step(FRAME);

    EXPECT_EQ(log.Count(engine::LogType::Exception, "action failed"), 1);
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"next"}));
}

TEST(MainThreadDispatcherTest, EnqueueAsyncCompletesWithTrueOrWithTheActionsException)
{
    MainThreadDispatcher* dispatcher = CreateDispatcher();
    engine::Engine::Step(FRAME);
    CorvaneTest::LogCapture log;
    Journal journal;

    std::future<bool> failing = dispatcher->EnqueueAsync([] { throw std::runtime_error("async failed"); });
    std::future<bool> succeeding = dispatcher->EnqueueAsync([&] { journal.Add("ran"); });
    // A wait of zero seconds just polls: the action has not run, so the future is not ready before
    // the drain.
    EXPECT_EQ(succeeding.wait_for(0s), std::future_status::timeout);

    engine::Engine::Step(FRAME);

    // Checked before get, which would block the main thread for good if no result had been set.
    ASSERT_EQ(failing.wait_for(0s), std::future_status::ready);
    EXPECT_THROW(
        {
            try {
                failing.get();
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "async failed");
                // Thrown again so that the surrounding check sees the type after the text has been
                // compared.
                throw;
            }
        },
        std::runtime_error);
    ASSERT_EQ(succeeding.wait_for(0s), std::future_status::ready);
    EXPECT_TRUE(succeeding.get());
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"ran"}));
    // The failure belongs to the task: nothing is rethrown into the drain.
    EXPECT_EQ(log.Count(engine::LogType::Exception), 0);
}

TEST(MainThreadDispatcherTest, ARedundantDispatcherLogsAndEachActionRunsOnce)
{
    MainThreadDispatcher* first = CreateDispatcher("first");
    // Starts after the first dispatcher exists, so the one expected error comes from the second.
    CorvaneTest::LogCapture log;
    MainThreadDispatcher* second = CreateDispatcher("second");
    engine::Engine::Step(FRAME);

    EXPECT_EQ(log.Messages(engine::LogType::Error), (std::vector<std::string>{"Redundant instance."}));
    EXPECT_EQ(&MainThreadDispatcher::Instance(), first);
    // The surplus component is reported but left in place.
    EXPECT_FALSE(second->IsDestroyed());

    int runs = 0;
    for (int i = 0; i < 3; ++i)
        MainThreadDispatcher::Instance().Enqueue([&] { ++runs; });
    // Work queued through the surplus dispatcher must run as well: three actions and this one make
    // four.
    second->Enqueue([&] { ++runs; });
    engine::Engine::Step(FRAME);
    // A second frame would show an action that was left in the queue and run again.
    engine::Engine::Step(FRAME);
    EXPECT_EQ(runs, 4);
}

TEST(MainThreadDispatcherTest, ActionsQueuedWhileNoDispatcherLivesWaitForTheNextOne)
{
    MainThreadDispatcher* old = CreateDispatcher("old");
    engine::Engine::Step(FRAME);
    int runs = 0;
    old->Enqueue([&] { ++runs; });
    // The queue does not die with the dispatcher: the action queued above is still there for the
    // next one.
    engine::Object::DestroyImmediate(old->GetGameObject());

    engine::Engine::Step(FRAME);
    EXPECT_EQ(runs, 0);

    CreateDispatcher("new");
    engine::Engine::Step(FRAME);
    EXPECT_EQ(runs, 1);
}

TEST(MainThreadDispatcherTest, AnActionThatDestroysTheDrainingDispatcherLeavesTheRestForTheNextOne)
{
    struct Case {
        const char* name;
        void (*destroy)(engine::Object*);
    };
    const std::vector<Case> cases = {
        {"immediately", [](engine::Object* object) { engine::Object::DestroyImmediate(object); }},
        {"at the end of the frame", [](engine::Object* object) { engine::Object::Destroy(object); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainThreadDispatcher* doomed = CreateDispatcher("doomed");
        engine::Engine::Step(FRAME);
        CorvaneTest::LogCapture log;
        Journal journal;
        // Object and function are copied into the action, while the journal is taken by reference
        // and outlives both frames.
        doomed->Enqueue([&journal, object = doomed->GetGameObject(), destroy = c.destroy] {
            journal.Add("destroying");
            destroy(object);
        });
        doomed->Enqueue([&journal] { journal.Add("after"); });

        engine::Engine::Step(FRAME);
        // "after" must not run in either case. Even when the object lives on until the end of the
        // frame, the drain stops once its destruction has been asked for.
        EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"destroying"}));
        EXPECT_FALSE(MainThreadDispatcher::Exists());

        MainThreadDispatcher* next = CreateDispatcher("next");
        engine::Engine::Step(FRAME);
        EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"destroying", "after"}));
        EXPECT_EQ(log.Count(engine::LogType::Error) + log.Count(engine::LogType::Exception), 0);
        // Removes this dispatcher before the next case, where a second live one would be logged as
        // redundant.
        engine::Object::DestroyImmediate(next->GetGameObject());
    }
}

TEST(MainThreadDispatcherTest, EnqueuedRoutinesStartInTheDrainAndGoOnInLaterFrames)
{
    MainThreadDispatcher* dispatcher = CreateDispatcher();
    engine::Engine::Step(FRAME);
    std::vector<std::int64_t> frames;
    // The vector comes in as a parameter because a coroutine keeps its parameters in its own
    // frame. Captures would stay in the lambda object and depend on its lifetime.
    const auto routine = [](std::vector<std::int64_t>& seen) -> engine::Routine {
        seen.push_back(engine::Time::GetFrameCount());
        co_await engine::WaitForNextFrame{};
        seen.push_back(engine::Time::GetFrameCount());
    };
    dispatcher->Enqueue(routine(frames));
    // Creating and queueing the routine runs none of its body.
    EXPECT_TRUE(frames.empty());

    engine::Engine::Step(FRAME);
    const std::int64_t drained = engine::Time::GetFrameCount();
    engine::Engine::Step(FRAME);

    // The first entry is the frame of the drain and the second the frame after it, so the routine
    // was resumed exactly one frame later.
    EXPECT_EQ(frames, (std::vector<std::int64_t>{drained, drained + 1}));
}

} // namespace
