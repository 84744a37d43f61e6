// PresentCheck: what the frames of one check show of whether presenting waits for the display. The frame
// pacer holds every other frame of a check back by probeHold before its work. A display that waits absorbs
// the hold: its presents end on its refreshes, so a frame lasts a whole number of its intervals from the
// previous present's end, held back or not, and its present is the shorter for the hold. A present that
// waits for nothing (a copy) takes as long as before, and the frame lasts the hold longer.
// Work varies from frame to frame, and other programs lengthen frames (the display server, the renderer's
// threads, unseen from this thread): so of each kind, held back or not, the shortest frame and the shortest
// present are compared, the ones others lengthened least. Frames the same length but presents the hold
// apart (or frames a refresh apart): the display waits. Presents the same but frames the hold apart: it
// does not. Each comparison is exact for one of the two and blurred by the work's variation for the other.
// Frames are compared only where, on a waiting display, they would start and end on refreshes: where their
// present and the one before held the thread (a queue with room returns at once, off the refreshes). Where
// no present holds the thread at all (a driver that never waits; or a queue never full, which looks the
// same), presenting waits for nothing.
#pragma once

#include <cstdint>

#include "engine/PresentWait.h"

namespace R37
{
class PresentCheck
{
public:
    enum class Evidence
    {
        None,
        Waited,
        DidNotWait,
    };

    // The frame that ends now: its whole time from the end of the previous present, a hold included; how
    // long its own present took; whether it was held back; whether the previous present held the thread.
    // Only frames that started where the previous present ended in its own time are given: not after a
    // pacing sleep, nor after a present another program held up.
    // A present another program held up (`preempted`) is not compared: it only says the frame is longer.
    void Add(int64_t frame, PresentWait present, bool heldBack, bool afterAHeldPresent);
    // Each kind has the frames it needs to be compared.
    bool Enough() const { return counted[0] >= framesOfEachKind && counted[1] >= framesOfEachKind; }
    // What the frames added so far show; None until there are `atLeast` of each kind. A check that ran out
    // of frames on a busy machine settles for fewer: by its frames' length a display that waits cannot look
    // like a copy, only a copy (lengthened by others) like a display that waits, which the next check soon
    // corrects. That no present held the thread takes framesOfEachKind of each kind all the same: a queue
    // with room returns at once too.
    Evidence Found(int atLeast = framesOfEachKind) const;

    static constexpr int64_t probeHold = 1000000; // 1 ms: well under the fastest display's interval
    static constexpr int64_t fastestInterval = 1000000000 / 360; // the fastest display we support
    // A whole frame this short waited for no display (a little under the fastest one's interval, which
    // frames on it keep to within the clock's jitter).
    static constexpr int64_t tooShortToWait = fastestInterval * 9 / 10;
    // A present this long held the thread: on a waiting display, up to a refresh.
    static constexpr int64_t heldTheThread = 50000;
    static constexpr int framesOfEachKind = 12; // before the shortest ones are compared
    static constexpr int framesOfEachKindAtLeast = 4; // at the end of a check

private:
    // Of the frames not held back [0] and held back [1].
    int64_t shortestFrame[2] = {0, 0};
    int64_t shortestPresent[2] = {0, 0};
    int counted[2] = {0, 0};    // compared: they and the present before them held the thread
    int atOnce[2] = {0, 0};     // their present returned at once
};
}
