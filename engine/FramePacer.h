// FramePacer: keeps the frame loop to the display's pace wherever presenting does not. A driver that
// refuses vertical sync never waits. One that accepts it may still not wait: a covered, hidden or
// minimised window, an offscreen driver, a setting that forces it off, a virtual display or a remote desktop
// whose swap is a copy. How long one present takes tells nothing: a copy can take milliseconds, and a waiting
// display returns at once when the frame ended just before its refresh. So where vertical sync was accepted
// the pacer asks the display, without assuming its rate (displays run at 60 to 360 Hz, and many systems
// cannot tell theirs): a check leaves frames unpaced, holds every other one back, and sees whether the
// display absorbs the hold (PresentCheck). Besides, a frame shorter than any display's interval waited for
// none: eight in a row start the pace at once, checking or not.
// A check runs at the first frames, after a display change, once a hidden or minimised window is shown again,
// every few seconds while paced, and now and then while not. Where it cannot tell (a machine too busy for
// the frames it needs), things stay as they were, and the next check comes sooner.
// The pace is the display's rate, or 60 Hz where it is unknown. A minimised window is paced lower and a
// hidden one to the display's rate, whatever the driver says. Each wait ends one interval after the previous
// one ended, so oversleeping does not add up; a frame that ran past its time starts the count again from
// now rather than rushing to catch up.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/FrameTimer.h"
#include "engine/PresentCheck.h"
#include "engine/PresentWait.h"

namespace R37
{
class FramePacer
{
public:
    using Sleep = std::function<void(int64_t)>; // nanoseconds

    enum class VerticalSync
    {
        Refused,  // presenting never waits: every frame is paced
        Accepted, // presenting may wait: paced only while the checks find it does not
    };
    enum class Showing
    {
        Shown,
        Hidden,    // paced to the display's rate
        Minimized, // paced to minimizedInterval, or the display's rate if that is lower
    };

    // The display's interval in nanoseconds; 0 where the system cannot tell.
    FramePacer(int64_t displayInterval, VerticalSync sync, FrameTimer::Clock clock = FrameTimer::SteadyNanoseconds,
               Sleep sleep = SleepNanoseconds);

    // The window went to another display, or the display changed its mode: checked again at once, as frames
    // on a new display may show otherwise.
    void SetDisplayInterval(int64_t displayInterval);
    // Called once a frame, after it was presented, with the window as it is now and what presenting took.
    // Sleeps for the pace, and during a check holds the next frame back by probeHold.
    void Wait(Showing showing, PresentWait presented);
    // Whether Wait would sleep if called now: the frame has time to spare, or the next one is held back.
    bool WillWait(Showing showing, PresentWait presented) const;
    // The rate the last Wait held frames to, in Hz; 0 while presenting paces them. A check of a pace in
    // force still reports it.
    int PacedRate() const;

    static void SleepNanoseconds(int64_t nanoseconds);

    static constexpr int64_t probeHold = PresentCheck::probeHold;
    static constexpr int64_t tooShortToWait = PresentCheck::tooShortToWait;
    static constexpr int64_t unknownRateInterval = 1000000000 / 60; // the pace where the rate is unknown
    static constexpr int framesToPace = 8;            // in a row too short for any display: paced at once
    static constexpr int framesBetweenChecks = 300;   // paced; after a check that could not tell, or found a wait once
    static constexpr int framesBetweenUnpacedChecks = 3600; // after two checks in a row found presenting waits
    // A check ends once each kind of frame has enough that can be compared, or after this many frames (a
    // busy machine): half of them held back.
    static constexpr int checkFramesAtMost = 96;
    static constexpr int64_t minimizedInterval = 50000000; // 20 Hz: the world and its sounds go on unseen

private:
    enum class Phase
    {
        Watching, // presenting is taken to wait
        Pacing,
        Checking, // unpaced frames, every other one held back, show whether presenting waits
    };
    using Evidence = PresentCheck::Evidence;
    // What the detector makes of the frame that ends now; about 80 bytes.
    struct Verdict
    {
        Phase phase = Phase::Checking;
        Phase from = Phase::Watching; // Checking: where a check that cannot tell returns
        int run = 0;                  // frames in a row too short for any display
        int counted = 0;              // frames since the last check, or of this check
        int checkAfter = framesBetweenChecks; // Watching: frames until the next check
        int waitsFound = 0;           // Watching, and its checks: checks in a row that found presenting waits
        PresentCheck check;
    };
    static Verdict Enter(Phase phase, Phase from = Phase::Watching); // from: of a check
    // A check ends: presenting waits, it does not, or (None) things stay as they were.
    static Verdict Conclude(const Verdict& check, Evidence found);
    Verdict Judge(int64_t now, Showing showing, PresentWait presented) const;
    // The interval the frame ending now is held to; 0 for none.
    int64_t HeldTo(const Verdict& verdict, Showing showing) const;
    // Whether the frame after this one is held back by probeHold.
    static bool Probes(const Verdict& verdict, Showing showing);
    int64_t Pace() const { return interval > 0 ? interval : unknownRateInterval; }

    int64_t interval; // 0: unknown
    VerticalSync sync;
    FrameTimer::Clock clock;
    Sleep sleep;
    int64_t lastEnd = 0;    // when the previous wait ended as scheduled; 0 before the first
    int64_t frameStart = 0; // when the previous frame's present or pacing sleep ended: this frame's time starts
    bool heldBack = false;  // the frame under way was held back by a check
    // The frame under way started where the previous present ended in its own time: not after a pacing
    // sleep, nor after a present another program held up (a waiting display's thread then woke late).
    bool onTime = false;
    // The previous present held the thread: on a waiting display it ended on a refresh, not with room queued.
    bool afterAHeldPresent = false;
    Verdict state;
    int64_t heldTo = 0; // of the last Wait
};
}
