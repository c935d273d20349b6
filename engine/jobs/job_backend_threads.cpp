// The plain-thread backend for ThreadSanitizer builds: a fixed set of threads over one queue of runs.
#include "engine/jobs/job_backend.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace engine::detail {

namespace {

// Worker threads take runs from a ring buffer in the order they were queued. One mutex guards the
// ring and the stop flag, and jobs run outside it. Destruction lets the workers finish what is
// still queued, then joins them. The ring holds bare addresses, so a job and its fence must live
// until their run ends.
class ThreadBackend final : public JobBackend {
public:
    explicit ThreadBackend(int workers)
    {
        for (int i = 0; i < workers; ++i)
            m_threads.emplace_back([this] { Work(); });
    }

    ~ThreadBackend() override
    {
        {
            // Set under the lock, so a worker between its test and its sleep cannot miss the
            // wake-up.
            std::lock_guard guard(m_lock);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }

    ThreadBackend(const ThreadBackend&) = delete;
    ThreadBackend& operator=(const ThreadBackend&) = delete;

    void Enqueue(IJob& job, JobFence& fence) override
    {
        {
            std::lock_guard guard(m_lock);
            // A ring that only grows: once it is as long as the most runs ever queued at once, nothing allocates.
            if (m_count == m_ring.size())
                Grow();
            // Wraps round: with 64 slots, head 62 and 3 queued, the entry goes to slot 1.
            m_ring[(m_head + m_count) % m_ring.size()] = Entry{&job, &fence};
            ++m_count;
        }
        m_wake.notify_one();
    }

private:
    struct Entry {
        IJob* job = nullptr;
        JobFence* fence = nullptr;
    };

    void Grow()
    {
        // Needs the lock held. Entries are copied oldest first to the front, since their wrapped
        // positions depend on the old size.
        std::vector<Entry> larger(m_ring.empty() ? 64 : m_ring.size() * 2);
        for (std::size_t i = 0; i < m_count; ++i)
            larger[i] = m_ring[(m_head + i) % m_ring.size()];
        m_ring.swap(larger);
        m_head = 0;
    }

    void Work()
    {
        for (;;) {
            Entry entry;
            {
                std::unique_lock guard(m_lock);
                m_wake.wait(guard, [this] { return m_stopping || m_count > 0; });
                // Reached only when stopping; a non-empty queue is drained first.
                if (m_count == 0)
                    return;
                entry = m_ring[m_head];
                m_head = (m_head + 1) % m_ring.size();
                --m_count;
            }
            // Outside the lock: a job that schedules another would otherwise deadlock in Enqueue.
            RunJob(*entry.job, *entry.fence);
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::vector<Entry> m_ring;
    std::size_t m_head = 0;
    std::size_t m_count = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

} // namespace

std::unique_ptr<JobBackend> MakeJobBackend(int workers) { return std::make_unique<ThreadBackend>(workers); }

const char* JobBackendName() { return "threads"; }

} // namespace engine::detail
