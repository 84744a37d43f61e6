#include "engine/FramePacer.h"

#include <algorithm>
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

FramePacer::Verdict FramePacer::Enter(Phase phase, Phase from)
{
    Verdict verdict;
    verdict.phase = phase;
    verdict.from = from;
    return verdict;
}

FramePacer::Verdict FramePacer::Conclude(const Verdict& check, Evidence found)
{
    if (found == Evidence::Waited)
    {
        // Found twice running, the wait is taken for good for a while; found once, it is looked at again
        // soon: on a crowded machine, copies that others lengthened now and then look like waits.
        Verdict watching = Enter(Phase::Watching);
        watching.waitsFound = check.from == Phase::Watching ? check.waitsFound + 1 : 1;
        watching.checkAfter = watching.waitsFound >= 2 ? framesBetweenUnpacedChecks : framesBetweenChecks;
        return watching;
    }
    if (found == Evidence::DidNotWait)
        return Enter(Phase::Pacing);
    Verdict before = Enter(check.from);
    before.waitsFound = check.waitsFound;
    before.checkAfter = framesBetweenChecks; // soon again: this machine may be busy only now
    return before;
}

void FramePacer::SetDisplayInterval(int64_t displayInterval)
{
    displayInterval = std::max<int64_t>(displayInterval, 0);
    if (displayInterval == interval)
        return;
    interval = displayInterval;
    if (state.phase != Phase::Checking)
        state = Enter(Phase::Checking, state.phase);
}

FramePacer::Verdict FramePacer::Judge(int64_t now, Showing showing, PresentWait presented) const
{
    Verdict next = state;
    if (sync == VerticalSync::Refused)
        return next;
    if (showing != Showing::Shown)
        return Enter(Phase::Checking, Phase::Watching); // paced by the window's state; checked afresh once shown
    if (frameStart == 0)
        return next; // the first frame: nothing measured yet
    const int64_t frame = now - frameStart;
    // A frame that started late on a refresh (after a pacing sleep, or a present another program held up)
    // may end soon after: it does not count.
    if (onTime)
        next.run = frame < tooShortToWait ? next.run + 1 : 0;
    switch (next.phase)
    {
    case Phase::Watching:
        if (next.run >= framesToPace)
            next = Enter(Phase::Pacing);
        else if (++next.counted >= next.checkAfter)
        {
            const int waitsFound = next.waitsFound;
            next = Enter(Phase::Checking, Phase::Watching);
            next.waitsFound = waitsFound;
        }
        break;
    case Phase::Pacing:
        if (++next.counted < framesBetweenChecks)
            break;
        next = Enter(Phase::Checking, Phase::Pacing);
        [[fallthrough]]; // this frame, left unpaced, is the check's first
    case Phase::Checking:
        ++next.counted;
        if (onTime)
            next.check.Add(frame, presented, heldBack, afterAHeldPresent);
        if (next.run >= framesToPace)
            next = Conclude(next, Evidence::DidNotWait);
        else if (next.check.Enough())
            next = Conclude(next, next.check.Found());
        else if (next.counted >= checkFramesAtMost)
            next = Conclude(next, next.check.Found(PresentCheck::framesOfEachKindAtLeast));
        break;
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

bool FramePacer::Probes(const Verdict& verdict, Showing showing)
{
    return showing == Showing::Shown && verdict.phase == Phase::Checking && verdict.counted % 2 == 1;
}

void FramePacer::Wait(Showing showing, PresentWait presented)
{
    const int64_t now = clock();
    state = Judge(now, showing, presented);
    heldTo = HeldTo(state, showing);
    const int64_t next = lastEnd + heldTo;
    const bool paced = heldTo > 0 && lastEnd != 0 && now < next;
    if (paced)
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
    onTime = !paced && !presented.preempted;
    afterAHeldPresent = presented.nanoseconds >= PresentCheck::heldTheThread;
    // Within the next frame's time, before its work: the display absorbs it there if it waits at all.
    heldBack = Probes(state, showing);
    if (heldBack)
        sleep(probeHold);
}

bool FramePacer::WillWait(Showing showing, PresentWait presented) const
{
    const int64_t now = clock();
    const Verdict next = Judge(now, showing, presented);
    const int64_t held = HeldTo(next, showing);
    return (held > 0 && lastEnd != 0 && now < lastEnd + held) || Probes(next, showing);
}

int FramePacer::PacedRate() const
{
    if (heldTo > 0)
        return int(1000000000 / heldTo);
    return state.phase == Phase::Checking && state.from == Phase::Pacing ? int(1000000000 / Pace()) : 0;
}

void FramePacer::SleepNanoseconds(int64_t nanoseconds)
{
    std::this_thread::sleep_for(std::chrono::nanoseconds(nanoseconds));
}
}
