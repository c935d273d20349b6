// Internal to engine/jobs: what a worker backend offers the job system. One backend is built per configuration.
#pragma once

#include <memory>

namespace engine {
class IJob;
class JobFence;
} // namespace engine

namespace engine::detail {

class JobBackend {
public:
    virtual ~JobBackend() = default;
    // Calls RunJob(job, fence) once on a worker thread; allocates nothing per call in the steady state.
    virtual void Enqueue(IJob& job, JobFence& fence) = 0;
};

// Executes the job, logs what escapes it, then signals the fence.
void RunJob(IJob& job, JobFence& fence) noexcept;

std::unique_ptr<JobBackend> MakeJobBackend(int workers);
const char* JobBackendName();

} // namespace engine::detail
