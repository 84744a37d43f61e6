// PresentWait: how long presenting a frame held the loop's thread. The graphics back end measures it; the
// frame pacer tells from it whether the next frame starts on a waiting display's refresh.
#pragma once

#include <cstdint>

namespace R37
{
struct PresentWait
{
    // In the swap, and where the frame first drew into the next back buffer: drivers that queue the swap
    // wait there instead.
    int64_t nanoseconds = 0;
    // Another program kept the thread from its core for more than noticeableDelay meanwhile (for any time,
    // where the system cannot tell how long): the time may be that program's, not the display's.
    bool preempted = false;

    static constexpr int64_t noticeableDelay = 100000; // a tenth of a millisecond
};
}
