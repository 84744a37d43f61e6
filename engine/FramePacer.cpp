#include "engine/FramePacer.h"

#include <algorithm>
#include <bitset>
#include <chrono>
#include <thread>

namespace R37
{
FramePacer::FramePacer(int64_t displayInterval, VerticalSync sync_, FrameTimer::Clock clock_, Sleep sleep_)
    : interval(std::max<int64_t>(displayInterval, 0)), sync(sync_), clock(std::move(clock_)),
      sleep(std::move(sleep_))
{
    heldTo = HeldTo(state, Showing::Shown);
}

void FramePacer::SetDisplayInterval(int64_t displayInterval)
{
    displayInterval = std::max<int64_t>(displayInterval, 0);
    if (displayInterval == interval)
        return;
    interval = displayInterval;
    if (state.phase == Phase::Pacing)
        state = Verdict{Phase::Checking};
}

FramePacer::Evidence FramePacer::Weigh(int64_t frameNanoseconds, PresentWait presented) const
{
    if (presented.nanoseconds < atOnce)
        return Evidence::DidNotWait;
    // A held present is the display's doing unless another program had the core, whatever the rate said:
    // a window just moved to a faster display, or one whose rate is reported wrong, still shows it.
    if (!presented.preempted)
        return Evidence::Waited;
    // No display we support refreshes in under twice this. Not the rate as reported: until a changed mode
    // is read, that may be a slower display's.
    return frameNanoseconds < fastestInterval / 2 ? Evidence::DidNotWait : Evidence::None;
}

FramePacer::Verdict FramePacer::Judge(int64_t now, Showing showing, PresentWait presented) const
{
    Verdict next = state;
    if (sync == VerticalSync::Refused)
        return next;
    if (showing != Showing::Shown)
        return Verdict{}; // paced by the window's state; watched afresh once shown
    if (frameStart == 0)
        return next; // the first frame: nothing measured yet
    const Evidence evidence = Weigh(now - frameStart, presented);
    switch (next.phase)
    {
    case Phase::Watching:
        if (evidence == Evidence::Waited)
            next.run = 0;
        else if (evidence == Evidence::DidNotWait && ++next.run >= framesToPace)
            next = Verdict{Phase::Pacing};
        break;
    case Phase::Pacing:
        if (++next.counted < framesBetweenChecks)
            break;
        next = Verdict{Phase::Checking};
        [[fallthrough]]; // this frame, left unpaced, is the check's first
    case Phase::Checking:
    {
        ++next.counted;
        if (evidence != Evidence::None)
        {
            next.history = (next.history << 1) | (evidence == Evidence::Waited ? 1u : 0u);
            next.run = evidence == Evidence::Waited ? 0 : next.run + 1;
        }
        // Most of the last frames, not all: a driver's queue filling after the pace, or a frame whose work
        // ended just before the display's refresh, returns at once now and then.
        const size_t waited = std::bitset<checkWindow>(next.history).count();
        if (waited >= size_t(waitsToStop))
            next = Verdict{}; // presenting waits again
        else if (next.run >= framesToPace || next.counted >= checkFramesAtMost)
            next = Verdict{Phase::Pacing};
        break;
    }
    }
    return next;
}

int64_t FramePacer::HeldTo(const Verdict& verdict, Showing showing) const
{
    if (showing == Showing::Minimized)
        return std::max(Pace(), minimizedInterval);
    if (showing == Showing::Hidden || sync == VerticalSync::Refused || verdict.phase == Phase::Pacing)
        return Pace();
    return 0;
}

void FramePacer::Wait(Showing showing, PresentWait presented)
{
    const int64_t now = clock();
    state = Judge(now, showing, presented);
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
}

bool FramePacer::WillWait(Showing showing, PresentWait presented) const
{
    const int64_t now = clock();
    const int64_t held = HeldTo(Judge(now, showing, presented), showing);
    return held > 0 && lastEnd != 0 && now < lastEnd + held;
}

int FramePacer::PacedRate() const
{
    if (heldTo <= 0 && state.phase != Phase::Checking)
        return 0;
    return int(1000000000 / (heldTo > 0 ? heldTo : Pace()));
}

void FramePacer::SleepNanoseconds(int64_t nanoseconds)
{
    std::this_thread::sleep_for(std::chrono::nanoseconds(nanoseconds));
}
}
