#include "platform/ConsoleSignals.h"

#include <atomic>
#include <csignal>

namespace R37::Platform
{
namespace
{
std::atomic<bool> hangupRequested{false}; // lock-free, so a signal handler may store to it
struct sigaction previousAction;
bool installed = false;

void OnHangup(int)
{
    hangupRequested.store(true);
}
}

void InstallHangupHandler()
{
    static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler needs a lock-free flag");
    if (installed)
        return;
    struct sigaction action = {};
    action.sa_handler = OnHangup;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    installed = sigaction(SIGHUP, &action, &previousAction) == 0;
}

void RemoveHangupHandler()
{
    if (!installed)
        return;
    sigaction(SIGHUP, &previousAction, nullptr);
    installed = false;
    hangupRequested.store(false);
}

bool TakeHangupRequest()
{
    return hangupRequested.exchange(false);
}
}
