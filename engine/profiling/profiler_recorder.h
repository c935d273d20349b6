// Profiler recorders: each follows one named counter of the engine and keeps its last samples, one per frame.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class ProfilerCategory { Render, Memory };

// The counters a recorder can follow, by category and name, read as they stand now:
// - Render, from the frame's draw record (FrameRecord::CountRendered): "Total Batches Count", "Triangles Count",
//   "Vertices Count";
// - Memory: "Texture Memory" (Texture::LiveBytes), "Mesh Memory" (Mesh::LiveBytes), "GC Used Memory" and
//   "GC Allocation In Frame Count" (the stand-in has no managed heap: what was set, 0 until then), "Total Reserved
//   Memory" (the sum of the texture, mesh and managed-heap figures: all the stand-in accounts for).
// Main thread only.
class Profiler {
public:
    // The counter's value now; nullopt for a name the category does not have.
    static std::optional<std::int64_t> ReadCounter(ProfilerCategory category, std::string_view name);

    static void SetGcUsedMemory(std::int64_t bytes);
    static void SetGcAllocationInFrame(std::int64_t bytes);

    // What the graphics driver has allocated, in bytes; the stand-in has no driver: what was set, 0 until then.
    static std::int64_t GetAllocatedMemoryForGraphicsDriver();
    static void SetAllocatedMemoryForGraphicsDriver(std::int64_t bytes);
};

namespace detail {
struct RecorderState;
}

// Samples its counter once a frame, in the render step after the frame renderer (so a sample is the frame just
// drawn), keeping the newest `capacity` samples. Main thread only. Destroying it disposes it.
class ProfilerRecorder {
public:
    // A recorder that records nothing (not Valid).
    ProfilerRecorder() = default;
    // Recording from the next render step on. A counter the category does not have gives a recorder that is not
    // Valid; a capacity below 1 counts as 1.
    static ProfilerRecorder StartNew(ProfilerCategory category, std::string_view statName, int capacity = 1);

    ~ProfilerRecorder();
    ProfilerRecorder(ProfilerRecorder&& other) noexcept = default;
    ProfilerRecorder& operator=(ProfilerRecorder&& other) noexcept;
    ProfilerRecorder(const ProfilerRecorder&) = delete;
    ProfilerRecorder& operator=(const ProfilerRecorder&) = delete;

    // Follows a counter and is not disposed.
    bool Valid() const;
    int Capacity() const;
    // The samples kept, at most Capacity.
    int Count() const;
    // The newest sample; 0 without one.
    std::int64_t LastValue() const;
    // Sample `index` of those kept, the oldest first; 0 outside them.
    std::int64_t GetSample(int index) const;
    // Stops recording and drops the samples; a second call does nothing.
    void Dispose();

private:
    explicit ProfilerRecorder(std::shared_ptr<detail::RecorderState> state) : m_state(std::move(state)) {}

    std::shared_ptr<detail::RecorderState> m_state;
};

} // namespace engine
