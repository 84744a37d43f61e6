// ConsoleSignals: the debug console's close, on a terminal. The terminal the game was started from is
// its console; closing it hangs the game up (SIGHUP). The handler only raises a flag, which the main
// thread takes once a frame: a signal handler may touch nothing else.
#pragma once

namespace R37::Platform
{
// Replaces the default hang-up action (end the process) with raising the flag.
void InstallHangupHandler();
// Restores the action that was in place before InstallHangupHandler.
void RemoveHangupHandler();
// True once per hang-up received since the last call.
bool TakeHangupRequest();
}
