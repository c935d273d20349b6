// Frame time (advanced only by Engine::Step) and a real-time stopwatch for budgets.
#pragma once

#include <chrono>
#include <cstdint>

namespace engine {

class Time {
public:
    // 0 before the first frame; the number of the frame being stepped (or last stepped) after.
    static std::int64_t GetFrameCount();
    // Scaled by the time scale.
    static float GetDeltaTime();
    static float GetUnscaledDeltaTime();
    // The scaled delta smoothed over recent frames: each frame moves it a fifth of the way to the new delta, the first
    // frame sets it, and a move too small to change it lands on the delta (so a steady delta is reached exactly); 0
    // before the first frame.
    static float GetSmoothDeltaTime();
    // Scaled game time since boot; the double is exact enough to compare waits against.
    static float GetTime();
    static double GetTimeAsDouble();
    static float GetUnscaledTime();
    static float GetTimeScale();
    // A negative scale is refused with an error logged.
    static void SetTimeScale(float scale);
    // Wall-clock seconds since the process started.
    static double GetRealtimeSinceStartup();

private:
    friend class Engine;

    static void Advance(float unscaledDelta);
};

// Measures real elapsed time on the steady clock.
class Stopwatch {
public:
    static Stopwatch StartNew();

    void Start();
    void Stop();
    void Reset();   // stopped, zero
    void Restart(); // running, from zero
    bool IsRunning() const { return m_running; }
    double ElapsedSeconds() const;
    std::int64_t ElapsedMilliseconds() const;

private:
    using Clock = std::chrono::steady_clock;

    Clock::duration Elapsed() const;

    Clock::duration m_accumulated{};
    Clock::time_point m_startedAt{};
    bool m_running = false;
};

} // namespace engine
