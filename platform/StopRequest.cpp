#include "platform/StopRequest.h"

#include <utility>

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

StopPoll::StopPoll() : next(std::chrono::steady_clock::now() + kInterval) {}

bool StopPoll::Requested()
{
    if (requested)
        return true;
    if (Probe())
    {
        requested = Probe()();
        return requested;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now < next)
        return false;
    next = now + kInterval;
    requested = StopPending();
    return requested;
}
}
