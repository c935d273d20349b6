// Frame pacing on the steady clock.
#include "engine/frame_pacer.h"

#include <thread>

namespace engine {

FramePacer::FramePacer() : m_frameStart(Clock::now()) {}

void FramePacer::WaitOutFrame(double seconds)
{
    const auto due = m_frameStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    const auto now = Clock::now();
    if (now < due) {
        std::this_thread::sleep_until(due);
        // The next frame is due a whole frame after this one was, so the rate holds on average.
        m_frameStart = due;
    } else {
        m_frameStart = now;
    }
}

} // namespace engine
