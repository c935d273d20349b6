// The thread pool: items run off the main thread, Drain waits for all of them, failures are logged.
#include "engine/engine.h"
#include "engine/thread_pool.h"

#include "tests/engine/engine_test_support.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

using namespace engine;

// Queues small jobs on the shared pool and uses Drain to wait until they have finished before
// checking what they did. Results come back through atomics captured by reference, so Drain also
// has to return before those locals go out of scope.
TEST(ThreadPool, DrainWaitsForEveryItemIncludingThoseQueuedByItems)
{
    std::atomic<int> done{0};
    for (int i = 0; i < 20; ++i) {
        ThreadPool::QueueUserWorkItem([&done] {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ThreadPool::QueueUserWorkItem([&done] {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                ++done;
            });
            ++done;
        });
    }
    ThreadPool::Drain();
    // The 20 items queue one more each, which makes 40. A smaller number would mean that Drain
    // returned while inner items were still waiting or running.
    EXPECT_EQ(done.load(), 40);
    // Draining an idle pool has to return instead of waiting for work that never comes.
    ThreadPool::Drain();
}

TEST(ThreadPool, ItemsRunOnWorkerThreads)
{
    std::atomic<bool> onMain{false};
    ThreadPool::QueueUserWorkItem([&onMain] { onMain = Log::IsMainThread(); });
    ThreadPool::Drain();
    EXPECT_FALSE(onMain.load());
    EXPECT_GE(ThreadPool::GetWorkerCount(), 2);
}

TEST(ThreadPool, AFailingItemIsLoggedAndOthersStillRun)
{
    CorvaneTest::LogCapture capture;
    std::atomic<int> done{0};
    ThreadPool::QueueUserWorkItem([] { throw std::runtime_error("item failed"); });
    ThreadPool::QueueUserWorkItem([&done] { ++done; });
    ThreadPool::Drain();
    EXPECT_EQ(done.load(), 1);
    Engine::Step(0.1f);
    EXPECT_EQ(capture.Messages(LogType::Exception), (std::vector<std::string>{"item failed"}));
}
