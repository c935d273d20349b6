// The dispatcher's locked queue, its drain, and the one live instance.
#include "core/main_thread_dispatcher.h"

#include "core/errors.h"

#include "engine/log.h"
#include "engine/object.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace Corvane::Common {

namespace {

// Every queued item starts a routine; it remembers the dispatcher it was queued on without touching it, since a
// worker thread may hold a dispatcher that the main thread is destroying.
struct PendingStart {
    const MainThreadDispatcher* origin;
    engine::Routine routine;
};

struct ExecutionQueue {
    std::mutex lock;
    std::deque<PendingStart> items;
};

ExecutionQueue& GetQueue()
{
    static ExecutionQueue queue;
    return queue;
}

// Worker threads read it, only the main thread writes it.
std::atomic<MainThreadDispatcher*> g_instance{nullptr};

// The dispatchers that woke and are not torn down yet, live or redundant. Main thread only.
std::vector<MainThreadDispatcher*>& AwakeDispatchers()
{
    static std::vector<MainThreadDispatcher*> dispatchers;
    return dispatchers;
}

engine::Routine RunOnce(std::function<void()> action)
{
    action();
    co_await engine::WaitForNextFrame{};
}

} // namespace

MainThreadDispatcher& MainThreadDispatcher::Instance()
{
    MainThreadDispatcher* instance = g_instance.load(std::memory_order_acquire);
    if (instance == nullptr)
        throw InvalidOperationException(
            "MainThreadDispatcher could not find the MainThreadDispatcher object. Please ensure you have added the "
            "MainThreadExecutor object to your scene.");
    return *instance;
}

bool MainThreadDispatcher::Exists() { return g_instance.load(std::memory_order_acquire) != nullptr; }

void MainThreadDispatcher::Enqueue(std::function<void()> action) { Enqueue(RunOnce(std::move(action))); }

void MainThreadDispatcher::Enqueue(engine::Routine routine)
{
    ExecutionQueue& queue = GetQueue();
    std::lock_guard guard(queue.lock);
    queue.items.push_back(PendingStart{this, std::move(routine)});
}

std::future<bool> MainThreadDispatcher::EnqueueAsync(std::function<void()> action)
{
    auto done = std::make_shared<std::promise<bool>>();
    std::future<bool> result = done->get_future();
    Enqueue([done, action = std::move(action)]() {
        try {
            action();
        } catch (...) {
            done->set_exception(std::current_exception());
            return;
        }
        done->set_value(true);
    });
    return result;
}

void MainThreadDispatcher::Awake()
{
    AwakeDispatchers().push_back(this);
    MainThreadDispatcher* expected = nullptr;
    if (!g_instance.compare_exchange_strong(expected, this, std::memory_order_acq_rel)) {
        engine::Log::Error("Redundant instance.");
        return;
    }
    engine::Object::DontDestroyOnLoad(GetGameObject());
}

// One item at a time is taken out under the lock and run without it, so producers never wait for a drain and an
// action may enqueue more, which this drain then runs too. An action may destroy this dispatcher: the drain then
// stops and the rest waits for the next one.
void MainThreadDispatcher::Update()
{
    ExecutionQueue& queue = GetQueue();
    const std::vector<MainThreadDispatcher*>& awake = AwakeDispatchers();
    const engine::Ref<MainThreadDispatcher> self(this);
    while (self) {
        std::unique_lock guard(queue.lock);
        if (queue.items.empty())
            return;
        PendingStart next = std::move(queue.items.front());
        queue.items.pop_front();
        guard.unlock();
        // A routine queued on a dispatcher that is gone starts on this one rather than being lost.
        MainThreadDispatcher* runner = this;
        const auto origin = std::find(awake.begin(), awake.end(), next.origin);
        if (origin != awake.end() && !(*origin)->IsDestroyed())
            runner = *origin;
        engine::Guarded([&] { runner->StartCoroutine(std::move(next.routine)); });
    }
}

void MainThreadDispatcher::OnDestroy()
{
    std::erase(AwakeDispatchers(), this);
    MainThreadDispatcher* self = this;
    g_instance.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

} // namespace Corvane::Common
