// Scheduling and completion: the fence's release store at the end of a run pairs with the acquire load in Wait, so
// whatever a job wrote is visible to the thread that completed it.
#include "engine/jobs/job_system.h"

#include "engine/jobs/job_backend.h"
#include "engine/log.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <thread>

namespace engine {

namespace {

struct Scheduler {
    std::mutex lock; // guards the backend's creation and replacement
    std::unique_ptr<detail::JobBackend> backend;
    std::atomic<int> inFlight{0};
    std::atomic<int> workers{0};
};

Scheduler& GetScheduler()
{
    static Scheduler scheduler;
    return scheduler;
}

int DefaultWorkerCount()
{
    const int hardware = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(hardware - 1, 1, 8);
}

detail::JobBackend& Backend(Scheduler& scheduler)
{
    std::lock_guard guard(scheduler.lock);
    if (!scheduler.backend) {
        if (scheduler.workers.load() <= 0)
            scheduler.workers.store(DefaultWorkerCount());
        // The log outlives the workers at exit, so a failing job can still log.
        (void)Log::IsStdoutSinkEnabled();
        scheduler.backend = detail::MakeJobBackend(scheduler.workers.load());
    }
    return *scheduler.backend;
}

void WaitForRunsInFlight(const Scheduler& scheduler)
{
    while (int count = scheduler.inFlight.load(std::memory_order_acquire))
        scheduler.inFlight.wait(count, std::memory_order_acquire);
}

} // namespace

void JobFence::Wait() const
{
    while (!m_done.load(std::memory_order_acquire))
        m_done.wait(false, std::memory_order_acquire);
}

void JobFence::Signal()
{
    m_done.store(true, std::memory_order_release);
    m_done.notify_all();
}

namespace detail {

void RunJob(IJob& job, JobFence& fence) noexcept
{
    Guarded([&job] { job.Execute(); });
    Scheduler& scheduler = GetScheduler();
    // The count first: a thread that saw the fence may go on to switch backends, which waits for this count.
    scheduler.inFlight.fetch_sub(1, std::memory_order_release);
    scheduler.inFlight.notify_all();
    fence.Signal();
}

} // namespace detail

JobHandle JobSystem::Schedule(IJob& job, JobFence& fence)
{
    fence.Wait();
    fence.Arm();
    Scheduler& scheduler = GetScheduler();
    scheduler.inFlight.fetch_add(1, std::memory_order_relaxed);
    Backend(scheduler).Enqueue(job, fence);
    return JobHandle(&fence);
}

void JobSystem::SetWorkerCount(int count)
{
    Scheduler& scheduler = GetScheduler();
    const int workers = std::max(count, 1);
    WaitForRunsInFlight(scheduler);
    std::unique_ptr<detail::JobBackend> retired;
    {
        std::lock_guard guard(scheduler.lock);
        if (scheduler.workers.load() == workers && scheduler.backend)
            return;
        scheduler.workers.store(workers);
        retired = std::move(scheduler.backend);
    }
    // Joined outside the lock; the next schedule makes the new backend.
}

int JobSystem::GetWorkerCount()
{
    Scheduler& scheduler = GetScheduler();
    if (scheduler.workers.load() <= 0)
        return DefaultWorkerCount();
    return scheduler.workers.load();
}

const char* JobSystem::BackendName() { return detail::JobBackendName(); }

} // namespace engine
