// Real-time pacing of frames, as a device's display would pace them: each frame waits out the rest of its time.
#pragma once

#include <chrono>

namespace engine {

class FramePacer {
public:
    // The first frame starts now.
    FramePacer();

    // Sleeps until `seconds` have passed since the current frame started, then starts the next frame. A frame that
    // already took longer starts the next one at once, without catching up later.
    void WaitOutFrame(double seconds);

private:
    using Clock = std::chrono::steady_clock;

    Clock::time_point m_frameStart;
};

} // namespace engine
