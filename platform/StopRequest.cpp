/*
 * Answers whether a stop is pending. A test probe, while set, stands in for the signal flag and
 * SDL's queue. StopPoll caches a true answer for good and otherwise looks at most once per
 * interval of the coarse clock.
 */
#include "platform/StopRequest.h"

#include <utility>

#include <time.h>

#include "platform/ConsoleSignals.h"
#include "platform/Window.h"

namespace R37::Platform
{
namespace
{
std::function<bool()>& Probe()
{
    static std::function<bool()> probe;
    return probe;
}

// Its resolution is a few milliseconds, and reading it costs a few nanoseconds.
int64_t CoarseNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    // For example, tv_sec 2 and tv_nsec 5 give 2'000'000'005.
    return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}
}

bool StopPending()
{
    if (Probe())
        return Probe()();
    return StopRequestPending() || QuitOrCloseQueued();
}

void SetStopProbe(std::function<bool()> probe)
{
    Probe() = std::move(probe);
}

StopPoll::StopPoll() : next(CoarseNanoseconds() + kIntervalNanoseconds) {}

bool StopPoll::Requested()
{
    if (requested)
        return true;
    if (Probe())
    {
        requested = Probe()();
        return requested;
    }
    const int64_t now = CoarseNanoseconds();
    if (now < next)
        return false;
    // The next look is an interval after this one, not after the previous deadline, so a slow loop
    // never looks twice in a row.
    next = now + kIntervalNanoseconds;
    requested = StopPending();
    return requested;
}
}
