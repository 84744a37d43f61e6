#include "engine/FramePacer.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/Scheduling.h"

namespace R37
{
FramePacer::FramePacer(int64_t displayInterval, VerticalSync sync_, FrameTimer::Clock clock_, Sleep sleep_,
                       Preemptions preemptions_)
    : interval(displayInterval), sync(sync_), clock(std::move(clock_)), sleep(std::move(sleep_)),
      preemptions(std::move(preemptions_))
{
    heldTo = HeldTo(state, Showing::Shown);
}

FramePacer::Verdict FramePacer::Judge(int64_t now, Showing showing) const
{
    Verdict next = state;
    if (sync == VerticalSync::Refused || interval <= 0)
        return next;
    if (showing != Showing::Shown)
        return Verdict{Phase::Watching, 0, 0, 0}; // paced by the window's state; watched afresh once shown
    if (frameStart == 0)
        return next; // the first frame: nothing measured yet
    const bool isShort = now - frameStart < interval / 2;
    // Another program taking the core only makes a frame longer: a long one then tells nothing.
    const bool counts = isShort || preemptions() == preemptionsAtStart;
    switch (next.phase)
    {
    case Phase::Watching:
        if (!counts)
            break;
        next.shortRun = isShort ? next.shortRun + 1 : 0;
        if (next.shortRun >= shortFramesToPace)
            next = Verdict{Phase::Pacing, 0, 0, 0};
        break;
    case Phase::Pacing:
        if (++next.counted < framesBetweenChecks)
            break;
        next = Verdict{Phase::Checking, 0, 0, 0};
        [[fallthrough]]; // this frame, left unpaced, is the check's first
    case Phase::Checking:
        ++next.counted;
        if (counts)
        {
            next.shortRun = isShort ? next.shortRun + 1 : 0;
            next.longRun = isShort ? 0 : next.longRun + 1;
        }
        if (next.longRun >= shortFramesToPace)
            next = Verdict{Phase::Watching, 0, 0, 0}; // presenting waits again
        else if (next.shortRun >= shortFramesToPace || next.counted >= checkFramesAtMost)
            next = Verdict{Phase::Pacing, 0, 0, 0};
        break;
    }
    return next;
}

int64_t FramePacer::HeldTo(const Verdict& verdict, Showing showing) const
{
    if (interval <= 0)
        return 0;
    if (showing == Showing::Minimized)
        return std::max(interval, minimizedInterval);
    if (showing == Showing::Hidden || sync == VerticalSync::Refused || verdict.phase == Phase::Pacing)
        return interval;
    return 0;
}

void FramePacer::Wait(Showing showing)
{
    const int64_t now = clock();
    state = Judge(now, showing);
    heldTo = HeldTo(state, showing);
    const int64_t next = lastEnd + heldTo;
    if (heldTo > 0 && lastEnd != 0 && now < next)
    {
        sleep(next - now);
        lastEnd = next;
        frameStart = clock();
    }
    else
    {
        lastEnd = now;
        frameStart = now;
    }
    preemptionsAtStart = preemptions();
}

bool FramePacer::WillWait(Showing showing) const
{
    const int64_t now = clock();
    const int64_t held = HeldTo(Judge(now, showing), showing);
    return held > 0 && lastEnd != 0 && now < lastEnd + held;
}

int FramePacer::PacedRate() const
{
    if (heldTo <= 0 && state.phase != Phase::Checking)
        return 0;
    return int(1000000000 / (heldTo > 0 ? heldTo : interval));
}

void FramePacer::SleepNanoseconds(int64_t nanoseconds)
{
    std::this_thread::sleep_for(std::chrono::nanoseconds(nanoseconds));
}

int64_t FramePacer::ThreadPreemptions()
{
    return Platform::ThreadPreemptions();
}
}
