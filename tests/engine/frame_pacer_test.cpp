// Frame pacing: frames wait out the rest of their time, and a late frame does not make the next ones hurry.
#include "engine/frame_pacer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace std::chrono;

TEST(FramePacer, EachFrameLastsAtLeastItsTime)
{
    engine::FramePacer pacer;
    const auto start = steady_clock::now();

    for (int frame = 0; frame < 3; ++frame)
        pacer.WaitOutFrame(0.02);

    EXPECT_GE(steady_clock::now() - start, milliseconds(60));
}

TEST(FramePacer, ALateFrameIsNotMadeUpByShorterOnes)
{
    engine::FramePacer pacer;
    std::this_thread::sleep_for(milliseconds(60));
    pacer.WaitOutFrame(0.02);
    const auto afterLate = steady_clock::now();

    pacer.WaitOutFrame(0.02);

    EXPECT_GE(steady_clock::now() - afterLate, milliseconds(19));
}
