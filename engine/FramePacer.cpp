#include "engine/FramePacer.h"

#include <algorithm>
#include <bitset>
#include <chrono>
#include <thread>

namespace R37
{
namespace
{
int64_t Magnitude(int64_t value)
{
    return value < 0 ? -value : value;
}
}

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

void FramePacer::SetDisplayInterval(int64_t displayInterval)
{
    displayInterval = std::max<int64_t>(displayInterval, 0);
    if (displayInterval == interval)
        return;
    interval = displayInterval;
    if (state.phase != Phase::Checking)
        state = Enter(Phase::Checking, state.phase);
}

FramePacer::Evidence FramePacer::Weigh(Verdict& verdict, int64_t frameNanoseconds, PresentWait presented) const
{
    if (frameNanoseconds < tooShortToWait)
        return Evidence::DidNotWait;
    if (presented.preempted)
        return Evidence::None; // another program's time says nothing of the display
    const Timing frame{frameNanoseconds - presented.nanoseconds, presented.nanoseconds};
    Evidence evidence = Evidence::None;
    for (int i = 0; i < verdict.recentCount; ++i)
    {
        const Timing& other = verdict.recent[i];
        const int64_t shift = Magnitude(frame.before - other.before);
        if (shift < shiftAtLeast || shift > shiftAtMost)
            continue;
        // How the present changed as the time before it grew.
        const int64_t change = frame.before > other.before ? frame.present - other.present
                                                           : other.present - frame.present;
        if (change <= -shift * absorbedPerMille / 1000 || change >= tooShortToWait - shift)
            evidence = Evidence::Waited; // absorbed, or a refresh missed for it
        else if (Magnitude(change) <= shift * unchangedPerMille / 1000)
            evidence = Evidence::DidNotWait;
        break; // in between: a copy's jitter, or a busy machine's; tells nothing
    }
    std::copy_backward(verdict.recent, verdict.recent + std::min(verdict.recentCount, kept - 1),
                       verdict.recent + std::min(verdict.recentCount + 1, kept));
    verdict.recent[0] = frame;
    verdict.recentCount = std::min(verdict.recentCount + 1, kept);
    return evidence;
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
    switch (next.phase)
    {
    case Phase::Watching:
        next.run = frame < tooShortToWait ? next.run + 1 : 0;
        if (next.run >= framesToPace)
            next = Enter(Phase::Pacing);
        else if (++next.counted >= next.checkAfter)
            next = Enter(Phase::Checking, Phase::Watching);
        break;
    case Phase::Pacing:
        if (++next.counted < framesBetweenChecks)
            break;
        next = Enter(Phase::Checking, Phase::Pacing);
        [[fallthrough]]; // this frame, left unpaced, is the check's first
    case Phase::Checking:
    {
        ++next.counted;
        const Evidence evidence = Weigh(next, frame, presented);
        if (evidence != Evidence::None)
        {
            next.history = (next.history << 1) | (evidence == Evidence::Waited ? 1u : 0u);
            ++next.told;
        }
        // Most of the last frames, not all: a frame whose work ended just before the display's refresh, or a
        // copy that took longer once, now and then says otherwise.
        const int window = std::min(next.told, checkWindow);
        const int waited = int(std::bitset<checkWindow>(next.history).count());
        if (waited >= waitsToStop)
        {
            next = Enter(Phase::Watching);
            next.checkAfter = framesBetweenUnpacedChecks;
        }
        else if (window - waited >= missesToPace)
            next = Enter(Phase::Pacing);
        else if (next.counted >= checkFramesAtMost)
        {
            next = Enter(next.from);
            next.checkAfter = framesBetweenChecks; // soon again: this machine may be busy only now
        }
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
    // Within the next frame's time, before its work: the display absorbs it there if it waits at all.
    if (Probes(state, showing))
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
