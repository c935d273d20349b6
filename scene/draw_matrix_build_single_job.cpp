// The collecting job: a flat walk over plain structures, the only work done on worker threads.
#include "scene/draw_matrix_build_single_job.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <vector>

namespace Corvane::SceneManagement::Jobs {

DrawMatrixBuildSingleJob::~DrawMatrixBuildSingleJob() { Dispose(); }

void DrawMatrixBuildSingleJob::Init(std::span<const DrawInstance> instances)
{
    Dispose();
    std::vector<engine::Matrix4x4> worlds;
    std::vector<std::uint8_t> visible;
    worlds.reserve(instances.size());
    visible.reserve(instances.size());
    for (const DrawInstance& instance : instances) {
        worlds.push_back(instance.World);
        visible.push_back(instance.Visible ? 1 : 0);
    }
    m_worlds = engine::NativeArray<engine::Matrix4x4>(worlds, engine::Allocator::Persistent);
    m_visible = engine::NativeArray<std::uint8_t>(visible, engine::Allocator::Persistent);
    m_visibleInstances = engine::NativeList<engine::Matrix4x4>(instances.size(), engine::Allocator::Persistent);
}

void DrawMatrixBuildSingleJob::Execute()
{
    // Each run of visible instances is one block copy, so a chunk in full view costs what a copy of its matrices costs.
    const std::span<const engine::Matrix4x4> worlds = m_worlds.AsSpan();
    const std::span<const std::uint8_t> visible = m_visible.AsSpan();
    const std::size_t count = std::min(worlds.size(), visible.size());
    std::size_t i = 0;
    while (i < count) {
        while (i < count && !visible[i])
            ++i;
        const std::size_t first = i;
        while (i < count && visible[i])
            ++i;
        if (i > first)
            m_visibleInstances.AddRangeNoResize(worlds.subspan(first, i - first));
    }
}

void DrawMatrixBuildSingleJob::Reset() { m_visibleInstances.Clear(); }

engine::JobHandle DrawMatrixBuildSingleJob::StartSchedule() { return engine::JobSystem::Schedule(*this, m_fence); }

void DrawMatrixBuildSingleJob::Dispose()
{
    m_fence.Wait();
    m_worlds.Dispose();
    m_visible.Dispose();
    m_visibleInstances.Dispose();
}

std::size_t DrawMatrixBuildSingleJob::Checked(int index)
{
    // A negative index would wrap to a huge one: refuse it by the same rule as an index past the end.
    return index < 0 ? std::numeric_limits<std::size_t>::max() : static_cast<std::size_t>(index);
}

} // namespace Corvane::SceneManagement::Jobs
