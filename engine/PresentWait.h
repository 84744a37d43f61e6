// PresentWait: how long presenting a frame held the loop's thread, the one sign of a waiting display that
// does not depend on knowing its rate. The graphics back end measures it, the frame pacer weighs it.
#pragma once

#include <cstdint>

namespace R37
{
struct PresentWait
{
    // In the swap, and where the frame first drew into the next back buffer: drivers that queue the swap
    // wait there instead.
    int64_t nanoseconds = 0;
    // The thread was taken off its core meanwhile: the time may be another program's, not the display's.
    bool preempted = false;
};
}
