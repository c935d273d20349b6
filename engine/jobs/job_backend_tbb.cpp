// The oneTBB backend: an arena with the configured number of worker slots; the main thread only waits.
#include "engine/jobs/job_backend.h"

#include <oneapi/tbb/task_arena.h>

namespace engine::detail {

namespace {

class TbbBackend final : public JobBackend {
public:
    // One more slot than workers, reserved for the thread that schedules, so `workers` threads run the jobs.
    explicit TbbBackend(int workers) : m_arena(workers + 1, 1) { m_arena.initialize(); }

    ~TbbBackend() override { m_arena.terminate(); }

    void Enqueue(IJob& job, JobFence& fence) override
    {
        m_arena.enqueue([&job, &fence] { RunJob(job, fence); });
    }

private:
    oneapi::tbb::task_arena m_arena;
};

} // namespace

std::unique_ptr<JobBackend> MakeJobBackend(int workers) { return std::make_unique<TbbBackend>(workers); }

const char* JobBackendName() { return "oneTBB"; }

} // namespace engine::detail
