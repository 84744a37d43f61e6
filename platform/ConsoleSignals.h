// ConsoleSignals: the requests to stop that reach a game on a terminal. Closing the terminal hangs the
// game up (SIGHUP), Ctrl+C interrupts it (SIGINT), and a session ending terminates it (SIGTERM). Each
// must end the frame loop normally so the saves are written, never end the process on the spot. The
// handler only raises a flag, which the main thread takes once a frame: a signal handler may touch
// nothing else.
#pragma once

namespace R37::Platform
{
// Replaces the actions for SIGHUP, SIGINT and SIGTERM with raising the flag.
void InstallStopSignalHandlers();
// Restores the actions that were in place before InstallStopSignalHandlers.
void RemoveStopSignalHandlers();
// True once per stop signal received since the last call.
bool TakeStopRequest();
// Whether a stop signal waits to be taken, leaving it there: a long load asks this in its loop.
bool StopRequestPending();
}
