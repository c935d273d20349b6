// Frame time and the stopwatch.
#include "engine/time.h"

#include "engine/log.h"

namespace engine {

namespace {

// Keeps one process-wide frame clock and implements a stopwatch that is independent of it.
// Time::Advance moves the clock on by one frame, updating the count, the deltas and both running
// totals together, and the getters read back what it stored. SetTimeScale only stores a factor,
// which takes effect at the next Advance. The stopwatch adds up finished stretches of steady-clock
// time and counts a stretch still running on top when read.
struct TimeState {
    std::int64_t frameCount = 0;
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float smoothDeltaTime = 0.0f;
    double time = 0.0;
    double unscaledTime = 0.0;
    float timeScale = 1.0f;
};

// The share of the way to the new delta that the smoothed delta moves each frame.
constexpr float SMOOTHING = 0.2f;

TimeState g_time;
const std::chrono::steady_clock::time_point g_processStart = std::chrono::steady_clock::now();

} // namespace

std::int64_t Time::GetFrameCount() { return g_time.frameCount; }
float Time::GetDeltaTime() { return g_time.deltaTime; }
float Time::GetUnscaledDeltaTime() { return g_time.unscaledDeltaTime; }
float Time::GetSmoothDeltaTime() { return g_time.smoothDeltaTime; }
float Time::GetTime() { return static_cast<float>(g_time.time); }
double Time::GetTimeAsDouble() { return g_time.time; }
float Time::GetUnscaledTime() { return static_cast<float>(g_time.unscaledTime); }
float Time::GetTimeScale() { return g_time.timeScale; }

void Time::SetTimeScale(float scale)
{
    // Written as a negated comparison so that NaN, which fails every comparison, is refused along
    // with negative values. Zero passes and holds the scaled time still.
    if (!(scale >= 0.0f)) {
        Log::Error("The time scale cannot be negative.");
        return;
    }
    g_time.timeScale = scale;
}

double Time::GetRealtimeSinceStartup()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - g_processStart).count();
}

void Time::Advance(float unscaledDelta)
{
    ++g_time.frameCount;
    g_time.unscaledDeltaTime = unscaledDelta;
    g_time.deltaTime = unscaledDelta * g_time.timeScale;
    // With a smoothed delta of 0.010 and a new delta of 0.020, this gives 0.012.
    const float smoothed = g_time.smoothDeltaTime + (g_time.deltaTime - g_time.smoothDeltaTime) * SMOOTHING;
    // A step too small to change it lands on the delta, so a steady delta is reached exactly (a paused clock reads
    // 0, not the smallest float).
    g_time.smoothDeltaTime = g_time.frameCount == 1 || smoothed == g_time.smoothDeltaTime ? g_time.deltaTime : smoothed;
    g_time.time += static_cast<double>(g_time.deltaTime);
    g_time.unscaledTime += static_cast<double>(unscaledDelta);
}

Stopwatch Stopwatch::StartNew()
{
    Stopwatch stopwatch;
    stopwatch.Start();
    return stopwatch;
}

void Stopwatch::Start()
{
    // A second Start must not move m_startedAt, or the time already running would be lost.
    if (m_running)
        return;
    m_startedAt = Clock::now();
    m_running = true;
}

void Stopwatch::Stop()
{
    if (!m_running)
        return;
    m_accumulated += Clock::now() - m_startedAt;
    m_running = false;
}

void Stopwatch::Reset()
{
    // m_startedAt may stay stale, because it is read only while running and Start sets it first.
    m_accumulated = {};
    m_running = false;
}

void Stopwatch::Restart()
{
    Reset();
    Start();
}

Stopwatch::Clock::duration Stopwatch::Elapsed() const
{
    return m_running ? m_accumulated + (Clock::now() - m_startedAt) : m_accumulated;
}

double Stopwatch::ElapsedSeconds() const { return std::chrono::duration<double>(Elapsed()).count(); }

std::int64_t Stopwatch::ElapsedMilliseconds() const
{
    // The cast truncates, so 1.9 ms reads as 1.
    return std::chrono::duration_cast<std::chrono::milliseconds>(Elapsed()).count();
}

} // namespace engine
