// The worker threads and the count of unfinished items that Drain waits on.
#include "engine/thread_pool.h"

#include "engine/log.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

namespace {

class Pool {
public:
    Pool()
    {
        // The log is then destroyed after the pool at exit, so items still running can log.
        (void)Log::IsStdoutSinkEnabled();
        // Half the hardware threads, kept within 2 to 4: 6 threads give 3 workers and 16 give 4. A
        // reported 0, meaning unknown, gives 2.
        const int count = std::clamp(static_cast<int>(std::thread::hardware_concurrency()) / 2, 2, 4);
        for (int i = 0; i < count; ++i)
            m_workers.emplace_back([this] { Work(); });
    }

    ~Pool()
    {
        {
            // The flag changes under the lock so that a worker about to sleep cannot miss the
            // wake-up and leave join waiting.
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (std::thread& worker : m_workers)
            worker.join();
    }

    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    void Queue(std::function<void()> item)
    {
        {
            std::lock_guard lock(m_mutex);
            ++m_unfinished;
            m_items.push_back(std::move(item));
        }
        m_wake.notify_one();
    }

    // Also waits for items that other items queue meanwhile. An item must not call this: its own
    // count drops only after it returns, so it would wait for itself.
    void Drain()
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return m_unfinished == 0; });
    }

    int WorkerCount() const { return static_cast<int>(m_workers.size()); }

private:
    void Work()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stopping || !m_items.empty(); });
            // Even when stopping, what was queued still runs.
            if (m_items.empty())
                return;
            std::function<void()> item = std::move(m_items.front());
            m_items.pop_front();
            lock.unlock();
            Guarded(item);
            // Destroys the item's captures while the lock is free, so their destructors may queue
            // work, and before the count drops, so they are gone when Drain returns.
            item = nullptr;
            lock.lock();
            if (--m_unfinished == 0)
                m_idle.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_items;
    // Counts queued and running items alike; an empty m_items alone does not mean the pool is
    // idle.
    std::size_t m_unfinished = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};

Pool& GetPool()
{
    static Pool pool;
    return pool;
}

} // namespace

// An empty function is dropped here, without starting the pool.
void ThreadPool::QueueUserWorkItem(std::function<void()> item)
{
    if (item)
        GetPool().Queue(std::move(item));
}

void ThreadPool::Drain() { GetPool().Drain(); }

int ThreadPool::GetWorkerCount() { return GetPool().WorkerCount(); }

} // namespace engine
