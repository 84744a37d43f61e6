#include "engine/FramePacer.h"

#include <chrono>
#include <thread>

namespace R37
{
FramePacer::FramePacer(int64_t intervalNanoseconds, FrameTimer::Clock clock_, Sleep sleep_)
    : interval(intervalNanoseconds), clock(std::move(clock_)), sleep(std::move(sleep_))
{
}

void FramePacer::Wait()
{
    if (interval <= 0)
        return;
    const int64_t now = clock();
    const int64_t next = lastEnd + interval;
    if (lastEnd != 0 && now < next)
    {
        sleep(next - now);
        lastEnd = next;
    }
    else
    {
        lastEnd = now;
    }
}

bool FramePacer::WillWait() const
{
    return interval > 0 && lastEnd != 0 && clock() < lastEnd + interval;
}

void FramePacer::SleepNanoseconds(int64_t nanoseconds)
{
    std::this_thread::sleep_for(std::chrono::nanoseconds(nanoseconds));
}
}
