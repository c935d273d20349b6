// The collecting job: a flat walk over plain structures, the only work done on worker threads.
#include "scene/draw_matrix_build_single_job.h"

#include <limits>
#include <stdexcept>

namespace Corvane::SceneManagement::Jobs {

DrawMatrixBuildSingleJob::~DrawMatrixBuildSingleJob() { Dispose(); }

void DrawMatrixBuildSingleJob::Init(std::span<const DrawInstance> instances)
{
    Dispose();
    m_instances = engine::NativeArray<DrawInstance>(instances, engine::Allocator::Persistent);
    m_visibleInstances = engine::NativeList<engine::Matrix4x4>(instances.size(), engine::Allocator::Persistent);
}

void DrawMatrixBuildSingleJob::Execute()
{
    for (const DrawInstance& instance : m_instances.AsSpan()) {
        if (instance.Visible)
            m_visibleInstances.AddNoResize(instance.World);
    }
}

void DrawMatrixBuildSingleJob::Reset() { m_visibleInstances.Clear(); }

engine::JobHandle DrawMatrixBuildSingleJob::StartSchedule() { return engine::JobSystem::Schedule(*this, m_fence); }

void DrawMatrixBuildSingleJob::Dispose()
{
    m_fence.Wait();
    m_instances.Dispose();
    m_visibleInstances.Dispose();
}

std::size_t DrawMatrixBuildSingleJob::Checked(int index)
{
    // A negative index would wrap to a huge one: refuse it by the same rule as an index past the end.
    return index < 0 ? std::numeric_limits<std::size_t>::max() : static_cast<std::size_t>(index);
}

} // namespace Corvane::SceneManagement::Jobs
