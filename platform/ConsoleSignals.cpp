/*
 * Routes SIGHUP, SIGINT and SIGTERM to one atomic flag, which the main thread reads or takes;
 * installing saves the previous actions so removal can put them back.
 */
#include "platform/ConsoleSignals.h"

#include <atomic>
#include <csignal>

namespace R37::Platform
{
namespace
{
const int kStopSignals[] = {SIGHUP, SIGINT, SIGTERM};
constexpr int kStopSignalCount = sizeof(kStopSignals) / sizeof(kStopSignals[0]);

std::atomic<bool> stopRequested{false}; // lock-free, so a signal handler may store to it
struct sigaction previousActions[kStopSignalCount];
// Per signal: a failed sigaction stays false, so a later install tries that signal again and
// removal leaves it alone.
bool installed[kStopSignalCount] = {};

void OnStopSignal(int)
{
    stopRequested.store(true);
}
}

void InstallStopSignalHandlers()
{
    static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler needs a lock-free flag");
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < kStopSignalCount; ++i)
        if (!installed[i])
            installed[i] = sigaction(kStopSignals[i], &action, &previousActions[i]) == 0;
}

void RemoveStopSignalHandlers()
{
    for (int i = 0; i < kStopSignalCount; ++i)
    {
        if (!installed[i])
            continue;
        sigaction(kStopSignals[i], &previousActions[i], nullptr);
        installed[i] = false;
    }
    stopRequested.store(false);
}

bool TakeStopRequest()
{
    // Reads and clears in one step; several signals between two calls give a single true.
    return stopRequested.exchange(false);
}

bool StopRequestPending()
{
    return stopRequested.load();
}
}
