// The profiler's counters and the recorders that sample them in the render step.
#include "engine/profiling/profiler_recorder.h"

#include "engine/assets/mesh.h"
#include "engine/assets/texture.h"
#include "engine/engine.h"
#include "engine/render/draw_record.h"

#include <algorithm>
#include <deque>
#include <vector>

namespace engine {

namespace {

// Counters are read through a fixed table of functions, either once by ReadCounter or repeatedly
// by recorders. StartNew gives the recorder a shared state and puts a weak reference to it in a
// running list; SampleRunning, hooked into the render step by the first valid recorder, adds one
// reading to every live state. The list and the figures are shared without a lock, so starting,
// disposing and sampling belong on one thread.
struct ManagedFigures {
    std::int64_t gcUsedMemory = 0;
    std::int64_t gcAllocationInFrame = 0;
    std::int64_t graphicsDriverMemory = 0;
};

ManagedFigures& Figures()
{
    static ManagedFigures figures;
    return figures;
}

using CounterReader = std::int64_t (*)();

struct Counter {
    ProfilerCategory category;
    std::string_view name;
    CounterReader read;
};

// The reserved total is a sum of three other figures: 100 bytes of textures, 50 of meshes and 30
// of GC memory read as 180. Graphics driver memory is not in it and has no counter here. The
// render counters describe the last draw record and count it anew on each read.
constexpr Counter COUNTERS[] = {
    {ProfilerCategory::Render, "Total Batches Count", [] { return DrawRecorder::Last().CountRendered().batches; }},
    {ProfilerCategory::Render, "Triangles Count", [] { return DrawRecorder::Last().CountRendered().triangles; }},
    {ProfilerCategory::Render, "Vertices Count", [] { return DrawRecorder::Last().CountRendered().vertices; }},
    {ProfilerCategory::Memory, "Total Reserved Memory",
     [] { return Texture::LiveBytes() + Mesh::LiveBytes() + Figures().gcUsedMemory; }},
    {ProfilerCategory::Memory, "Texture Memory", [] { return Texture::LiveBytes(); }},
    {ProfilerCategory::Memory, "Mesh Memory", [] { return Mesh::LiveBytes(); }},
    {ProfilerCategory::Memory, "GC Used Memory", [] { return Figures().gcUsedMemory; }},
    {ProfilerCategory::Memory, "GC Allocation In Frame Count", [] { return Figures().gcAllocationInFrame; }},
};

// Category and name must both match exactly, so "Texture Memory" asked for under Render finds
// nothing and returns null.
CounterReader FindCounter(ProfilerCategory category, std::string_view name)
{
    const auto found = std::find_if(std::begin(COUNTERS), std::end(COUNTERS), [&](const Counter& counter) {
        return counter.category == category && counter.name == name;
    });
    return found == std::end(COUNTERS) ? nullptr : found->read;
}

} // namespace

namespace detail {

struct RecorderState {
    CounterReader read = nullptr;
    std::size_t capacity = 1;
    std::deque<std::int64_t> samples;
};

} // namespace detail

namespace {

// A sampling token of 0 means the render callback has not been added yet.
struct Recording {
    std::vector<std::weak_ptr<detail::RecorderState>> running;
    CallbackToken sampling = 0;
};

Recording& GetRecording()
{
    static Recording recording;
    return recording;
}

void SampleRunning()
{
    std::vector<std::weak_ptr<detail::RecorderState>>& running = GetRecording().running;
    // Expired entries go first, so every lock in the loop below yields a state and needs no null
    // check.
    std::erase_if(running, [](const std::weak_ptr<detail::RecorderState>& state) { return state.expired(); });
    for (const auto& weak : running) {
        const std::shared_ptr<detail::RecorderState> state = weak.lock();
        state->samples.push_back(state->read());
        // One reading is added per call, so dropping one is enough to get back to capacity: with
        // capacity 3, samples 5, 6, 7 and a new 8 leave 6, 7, 8.
        if (state->samples.size() > state->capacity)
            state->samples.pop_front();
    }
}

} // namespace

std::optional<std::int64_t> Profiler::ReadCounter(ProfilerCategory category, std::string_view name)
{
    const CounterReader read = FindCounter(category, name);
    return read ? std::optional<std::int64_t>(read()) : std::nullopt;
}

void Profiler::SetGcUsedMemory(std::int64_t bytes) { Figures().gcUsedMemory = bytes; }

void Profiler::SetGcAllocationInFrame(std::int64_t bytes) { Figures().gcAllocationInFrame = bytes; }

std::int64_t Profiler::GetAllocatedMemoryForGraphicsDriver() { return Figures().graphicsDriverMemory; }

void Profiler::SetAllocatedMemoryForGraphicsDriver(std::int64_t bytes) { Figures().graphicsDriverMemory = bytes; }

ProfilerRecorder ProfilerRecorder::StartNew(ProfilerCategory category, std::string_view statName, int capacity)
{
    // An unknown counter gives an invalid recorder, and neither the running list nor the render
    // callback is touched.
    const CounterReader read = FindCounter(category, statName);
    if (!read)
        return ProfilerRecorder();
    auto state = std::make_shared<detail::RecorderState>();
    state->read = read;
    // A capacity of zero or less becomes 1, so a recorder can hold at least its latest sample.
    state->capacity = static_cast<std::size_t>(std::max(capacity, 1));
    Recording& recording = GetRecording();
    // The list stores a weak reference, which leaves the returned recorder as the state's only
    // lasting owner.
    recording.running.push_back(state);
    // Added on first use and kept: render callbacks outlive a shutdown.
    if (recording.sampling == 0)
        recording.sampling = Engine::AddRender(&SampleRunning);
    return ProfilerRecorder(std::move(state));
}

ProfilerRecorder::~ProfilerRecorder() { Dispose(); }

ProfilerRecorder& ProfilerRecorder::operator=(ProfilerRecorder&& other) noexcept
{
    // Assigning a recorder to itself must not reach Dispose, which would drop the state about to
    // be moved.
    if (this != &other) {
        Dispose();
        m_state = std::move(other.m_state);
    }
    return *this;
}

bool ProfilerRecorder::Valid() const { return m_state != nullptr; }

int ProfilerRecorder::Capacity() const { return m_state ? static_cast<int>(m_state->capacity) : 0; }

int ProfilerRecorder::Count() const { return m_state ? static_cast<int>(m_state->samples.size()) : 0; }

std::int64_t ProfilerRecorder::LastValue() const
{
    // Zero is also a possible reading; Count tells an empty recorder from one whose last sample
    // was 0.
    return m_state && !m_state->samples.empty() ? m_state->samples.back() : 0;
}

std::int64_t ProfilerRecorder::GetSample(int index) const
{
    if (!m_state || index < 0 || static_cast<std::size_t>(index) >= m_state->samples.size())
        return 0;
    // Index 0 is the oldest sample kept, so once the recorder is full the same index moves to a
    // newer sample with each reading.
    return m_state->samples[static_cast<std::size_t>(index)];
}

// The samples go with the state, so read them first. Afterwards Valid is false, the getters return
// 0 and a second call does nothing.
void ProfilerRecorder::Dispose()
{
    // The running list holds it weakly: dropping the state ends its recording.
    m_state.reset();
}

} // namespace engine
