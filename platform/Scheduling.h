// Scheduling: what the system's scheduler did to the calling thread. Knows nothing of the engine.
#pragma once

#include <cstdint>

namespace R37::Platform
{
// How many times the calling thread has been taken off its core for another (involuntary context
// switches) since it started; only differences mean anything. 0 where the system cannot tell.
int64_t ThreadPreemptions();
// How long, in nanoseconds, the calling thread has waited for a core while ready to run, since it started;
// only differences mean anything. -1 where the system cannot tell.
int64_t ThreadRunDelay();
}
