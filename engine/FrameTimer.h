// FrameTimer: the frame time rule. dt is the wall time of the previous frame's update and render; 0 on
// the first frame and after the window moved or was resized; above one second it becomes 1/60.
#pragma once

#include <cstdint>
#include <functional>

namespace R37
{
class FrameTimer
{
public:
    using Clock = std::function<int64_t()>; // nanoseconds of a monotonic clock

    explicit FrameTimer(Clock clock = SteadyNanoseconds);

    // dt for the frame about to start; clears resetFlag when it was set.
    float NextFrameTime(bool& resetFlag) const;
    void MarkUpdateStart() { previousStart = clock(); }
    void MarkRenderEnd() { previousEnd = clock(); }
    // The last frame as measured, before the reset and the cap of NextFrameTime.
    int64_t LastFrameNanoseconds() const { return previousEnd - previousStart; }

    static float FrameTime(int64_t previousStart, int64_t previousEnd, bool& resetFlag);
    static int64_t SteadyNanoseconds();

private:
    Clock clock;
    int64_t previousStart = 0;
    int64_t previousEnd = 0;
};
}
