// DrawMatrixBuildSingleJob: one chunk's collecting job. It walks the chunk's instances and appends the world matrix
// of each visible one to its list; it reads only its own arrays and writes only its own list. The chunk keeps of its
// instances only what the frame needs, their matrices and their flags, in two parallel native arrays: the job then
// reads 65 bytes an instance, not the 100 of a whole DrawInstance, and the collection runs at the speed of a copy.
#pragma once

#include "scene/draw_instance.h"

#include "engine/jobs/job_system.h"
#include "engine/jobs/native_array.h"
#include "engine/math.h"

#include <cstdint>
#include <span>

namespace Corvane::SceneManagement::Jobs {

class DrawMatrixBuildSingleJob final : public engine::IJob {
public:
    DrawMatrixBuildSingleJob() = default;
    ~DrawMatrixBuildSingleJob() override;
    DrawMatrixBuildSingleJob(const DrawMatrixBuildSingleJob&) = delete;
    DrawMatrixBuildSingleJob& operator=(const DrawMatrixBuildSingleJob&) = delete;

    // Persistent copies of the slice's matrices and flags, and a list with room for all of them.
    void Init(std::span<const DrawInstance> instances);
    void Execute() override;
    // Empties the list of visible matrices.
    void Reset();
    engine::JobHandle StartSchedule();
    // Waits for the run in flight, if any.
    void Complete() const { m_fence.Wait(); }

    int GetVisibleCount() const { return static_cast<int>(m_visibleInstances.Length()); }
    // The matrices the last run collected; read only after it completed. Valid until the next Reset.
    std::span<const engine::Matrix4x4> GetVisibleWorldArray() const { return m_visibleInstances.AsSpan(); }
    int Length() const { return static_cast<int>(m_worlds.Length()); }

    // Element access; an index outside the chunk throws std::out_of_range.
    void SetVisible(int index, bool visible) { m_visible[Checked(index)] = visible ? 1 : 0; }
    bool GetVisible(int index) const { return m_visible[Checked(index)] != 0; }
    const engine::Matrix4x4& GetWorldMatrix(int index) const { return m_worlds[Checked(index)]; }

    // Waits for any run in flight, then frees both containers; a second call does nothing.
    void Dispose();

private:
    static std::size_t Checked(int index);

    // Element i of both is the chunk's instance i.
    engine::NativeArray<engine::Matrix4x4> m_worlds;
    engine::NativeArray<std::uint8_t> m_visible;
    engine::NativeList<engine::Matrix4x4> m_visibleInstances;
    engine::JobFence m_fence;
};

} // namespace Corvane::SceneManagement::Jobs
