/*
 * Turns the clock readings taken by MarkUpdateStart and MarkRenderEnd into the next frame's dt,
 * and supplies the steady-clock default that callers may replace with their own clock.
 */
#include "engine/FrameTimer.h"

#include <chrono>

namespace R37
{
FrameTimer::FrameTimer(Clock clock_) : clock(std::move(clock_)) {}

float FrameTimer::NextFrameTime(bool& resetFlag) const
{
    return FrameTime(previousStart, previousEnd, resetFlag);
}

float FrameTimer::FrameTime(int64_t previousStart, int64_t previousEnd, bool& resetFlag)
{
    if (resetFlag)
    {
        resetFlag = false;
        return 0.0f;
    }
    // Float first, then two divisions: keeps 1.0 s and 1.5 s exact.
    float dt = static_cast<float>(previousEnd - previousStart) / 1000000.f / 1000.f;
    // A 1.5 s stall becomes one ordinary 1/60 s step instead of a leap; exactly 1.0 s passes
    // unchanged.
    if (dt > 1.0f)
        dt = 1.0f / 60.0f;
    return dt;
}

int64_t FrameTimer::SteadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}
