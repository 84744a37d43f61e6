// StopRequest: whether the player or the system asked the game to stop while a long load keeps the frame
// loop from looking: a stop signal not yet taken, or a quit or a window close waiting in SDL's queue.
// Nothing is taken: the frame's own pump still sees the request and stops the game as it always does.
// Knows nothing of the engine.
#pragma once

#include <cstdint>
#include <functional>

namespace R37::Platform
{
bool StopPending();

// Tests: while set, answers StopPending in place of the signal flag and SDL's queue, and is asked at every
// poll, whatever the interval, so a test can stop a load at a step of its choosing. Empty restores both.
void SetStopProbe(std::function<bool()> probe);

// For a loop that may run for seconds: StopPending at most once per interval of the clock (pumping SDL's
// events costs far more than a step of such a loop), and true for good once it answered true. The first
// look comes an interval after the poll was made, so a short load never pumps in the middle of a frame.
class StopPoll
{
public:
    static constexpr int64_t kIntervalNanoseconds = 25'000'000;

    StopPoll();
    bool Requested();

private:
    // On the coarse monotonic clock: read at every step of a million-step loop, the precise one cost
    // a twentieth of its time.
    int64_t next = 0;
    bool requested = false;
};
}
