#include "engine/PresentCheck.h"

namespace R37
{
namespace
{
int64_t Magnitude(int64_t value)
{
    return value < 0 ? -value : value;
}
}

void PresentCheck::Add(int64_t frame, PresentWait presented, bool heldBack, bool afterAHeldPresent)
{
    const int kind = heldBack ? 1 : 0;
    const int64_t present = presented.nanoseconds;
    if (present < heldTheThread)
    {
        ++atOnce[kind];
        return;
    }
    if (!afterAHeldPresent || presented.preempted)
        return;
    if (counted[kind] == 0 || frame < shortestFrame[kind])
        shortestFrame[kind] = frame;
    if (counted[kind] == 0 || present < shortestPresent[kind])
        shortestPresent[kind] = present;
    ++counted[kind];
}

PresentCheck::Evidence PresentCheck::Found(int atLeast) const
{
    if (counted[0] + counted[1] == 0 && atOnce[0] >= framesOfEachKind && atOnce[1] >= framesOfEachKind)
        return Evidence::DidNotWait;
    if (counted[0] < atLeast || counted[1] < atLeast)
        return Evidence::None;
    const int64_t frames = shortestFrame[1] - shortestFrame[0];
    const int64_t presents = shortestPresent[1] - shortestPresent[0];
    const int64_t hold = probeHold;
    // A waiting display: frames on the same refresh, whatever the work; or, where every frame held back
    // missed a refresh, frames a refresh apart (at least the fastest display's interval, well over the hold)
    // and the present grown by about the refresh less the hold.
    if (Magnitude(frames) < hold / 4)
        return Evidence::Waited;
    if (frames >= tooShortToWait && presents >= frames - hold * 3 / 2)
        return Evidence::Waited;
    // A copy: the same present, and frames the hold apart, blurred by how the work varied, but never as far
    // apart as a refresh.
    if (Magnitude(presents) < hold / 2 && frames > 0 && frames < 2 * hold)
        return Evidence::DidNotWait;
    return Evidence::None;
}
}
