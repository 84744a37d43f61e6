// FramePacer: keeps the frame loop to the display's pace when vertical sync does not (a driver that refuses
// it). Each wait ends one interval after the previous one ended, so oversleeping does not add up; a frame
// that ran past its time starts the count again from now rather than rushing to catch up.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/FrameTimer.h"

namespace R37
{
class FramePacer
{
public:
    using Sleep = std::function<void(int64_t)>; // nanoseconds

    // An interval of 0 or less never waits.
    explicit FramePacer(int64_t intervalNanoseconds, FrameTimer::Clock clock = FrameTimer::SteadyNanoseconds,
                        Sleep sleep = SleepNanoseconds);

    // Called once a frame, after it was presented.
    void Wait();
    // Whether Wait would sleep if called now: the frame has time to spare.
    bool WillWait() const;
    int64_t Interval() const { return interval; }

    static void SleepNanoseconds(int64_t nanoseconds);

private:
    int64_t interval;
    FrameTimer::Clock clock;
    Sleep sleep;
    int64_t lastEnd = 0; // when the previous wait ended; 0 before the first
};
}
