// The job system: single-run jobs scheduled on worker threads without dependencies and completed by their handles.
#pragma once

#include <atomic>

namespace engine {

class IJob;
class JobFence;

namespace detail {
void RunJob(IJob& job, JobFence& fence) noexcept;
} // namespace detail

// A job's work. It runs once per Schedule on a worker thread: it must not touch engine objects or Lua, only the
// plain data it was given.
class IJob {
public:
    virtual ~IJob() = default;
    virtual void Execute() = 0;
};

// The completion state of one scheduled run, kept by whoever schedules (beside the job), so scheduling allocates
// nothing. It must outlive the run: complete the handle before dropping either.
class JobFence {
public:
    JobFence() = default;
    JobFence(const JobFence&) = delete;
    JobFence& operator=(const JobFence&) = delete;

    bool IsDone() const { return m_done.load(std::memory_order_acquire); }
    // Blocks until the run has finished; everything the job wrote is visible afterwards.
    void Wait() const;

private:
    friend class JobSystem;
    friend void detail::RunJob(IJob& job, JobFence& fence) noexcept;

    void Arm() { m_done.store(false, std::memory_order_relaxed); }
    void Signal();

    std::atomic<bool> m_done{true};
};

// Names one scheduled run. A default handle names nothing and is complete.
class JobHandle {
public:
    JobHandle() = default;

    // Waits for the run; returns at once when it has finished or the handle names nothing.
    void Complete() const
    {
        if (m_fence != nullptr)
            m_fence->Wait();
    }
    bool IsCompleted() const { return m_fence == nullptr || m_fence->IsDone(); }

private:
    friend class JobSystem;
    explicit JobHandle(const JobFence* fence) : m_fence(fence) {}

    const JobFence* m_fence = nullptr;
};

class JobSystem {
public:
    // Starts job.Execute() on a worker thread and returns at once. A fence whose previous run is still going is
    // waited for first, so one fence never stands for two runs. An exception escaping Execute is logged at exception
    // level and the run counts as finished.
    static JobHandle Schedule(IJob& job, JobFence& fence);

    // Workers used by later schedules (at least 1); waits for every run in flight before switching.
    static void SetWorkerCount(int count);
    static int GetWorkerCount();
    // "oneTBB", or "threads" in ThreadSanitizer builds (Debian's oneTBB is not built for it).
    static const char* BackendName();
};

} // namespace engine
