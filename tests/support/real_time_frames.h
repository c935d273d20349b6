// Frames driven by the real clock, for tests on real sockets: game time advances only as real time passes, so a
// game-time time-out cannot fire before the peer had the real time to answer.
#pragma once

#include "engine/engine.h"

#include <chrono>
#include <thread>

namespace CorvaneTest {

// Steps frames, each as long as the real time since the previous one, until `done()` holds or `limit` of real time
// has passed. Returns done().
template <class Done>
bool StepUntil(Done&& done, std::chrono::milliseconds limit = std::chrono::seconds(2))
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    Clock::time_point last = start;
    while (!done()) {
        const Clock::time_point now = Clock::now();
        if (now - start > limit)
            return done();
        engine::Engine::Step(std::chrono::duration<float>(now - last).count());
        last = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Steps real-time frames for that long, whatever happens.
inline void StepFor(std::chrono::milliseconds span)
{
    StepUntil([] { return false; }, span);
}

} // namespace CorvaneTest
