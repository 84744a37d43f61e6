// FramePacer: keeps the frame loop to the display's pace wherever presenting does not. A driver that
// refuses vertical sync never waits. One that accepts it may still not wait: a covered, hidden or
// minimised window, an offscreen driver, a setting that forces it off, a virtual display or a remote desktop
// whose swap is a copy. How long one present takes tells nothing: a copy can take milliseconds, and a waiting
// display returns at once when the frame ended just before its refresh. So where vertical sync was accepted
// the pacer asks the display, without assuming its rate (displays run at 60 to 360 Hz, and many systems
// cannot tell theirs):
// - a check holds every other frame back by probeHold before its work. A display that waits absorbs the
//   delay: the present ends on the same refresh, shorter by the delay, or a refresh later when the delay made
//   the frame miss it. A present that waits for nothing takes as long as before. So two frames whose time
//   before the present differs by about the delay are compared: a present that shrank by most of the
//   difference, or grew by a refresh less it, waited; one that stayed about the same did not;
// - a frame shorter than tooShortToWait waited for no display, the thread preempted or not;
// - a present during which the thread lost its core tells nothing else.
// A check runs at the first frames, after a display change, once a hidden or minimised window is shown again,
// every few seconds while paced, and now and then while not. It ends once most of its last frames that told
// something agree, pacing or not; undecided, it leaves things as they were. While not paced, eight frames in
// a row too short for any display start the pace without a check.
// The pace is the display's rate, or 60 Hz where it is unknown. A minimised window is paced lower and a
// hidden one to the display's rate, whatever the driver says. Each wait ends one interval after the previous
// one ended, so oversleeping does not add up; a frame that ran past its time starts the count again from
// now rather than rushing to catch up.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/FrameTimer.h"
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

    static constexpr int64_t fastestInterval = 1000000000 / 360; // the fastest display we support
    // A whole frame this short waited for no display (a little under the fastest one's interval, which
    // frames on it keep to within the clock's jitter).
    static constexpr int64_t tooShortToWait = fastestInterval * 9 / 10;
    // A check holds every other frame back this long. A waiting display's present shortens by it, or grows
    // by its interval less it: 1.8 ms at 360 Hz, well apart from the same time either way.
    static constexpr int64_t probeHold = 1000000;
    // Two frames are compared when their time before the present differs by this much: enough to show over
    // a copy's jitter, and under two thirds of the fastest interval, so that a waiting present that missed
    // a refresh for it cannot look unchanged.
    static constexpr int64_t shiftAtLeast = probeHold / 2;
    static constexpr int64_t shiftAtMost = probeHold * 7 / 4;
    // Of two such frames, a present that shrank by most of the difference, or grew by a refresh less it
    // (at least tooShortToWait less it), waited; one that changed by about a third of it at most did not.
    // A copy's jitter (a fifth of a millisecond, often more on a busy machine) mostly falls in between, and a
    // waiting display's never reaches the band in the middle.
    static constexpr int64_t absorbedPerMille = 700;
    static constexpr int64_t unchangedPerMille = 350;
    static constexpr int64_t unknownRateInterval = 1000000000 / 60; // the pace where the rate is unknown
    static constexpr int framesToPace = 8;            // in a row too short for any display: paced at once
    static constexpr int framesBetweenChecks = 300;   // paced, or after a check that could not tell
    static constexpr int framesBetweenUnpacedChecks = 3600; // after a check found presenting waits
    static constexpr int checkWindow = 8;   // a check weighs the last frames that told something...
    static constexpr int waitsToStop = 6;   // ...of which this many waited: not paced
    static constexpr int missesToPace = 7;  // ...or this many did not: paced
    static constexpr int checkFramesAtMost = 48; // undecided: as before the check
    static constexpr int64_t minimizedInterval = 50000000; // 20 Hz: the world and its sounds go on unseen

private:
    enum class Phase
    {
        Watching, // presenting is taken to wait
        Pacing,
        Checking, // unpaced frames, every other one held back, show whether presenting waits
    };
    enum class Evidence
    {
        None,
        Waited,
        DidNotWait,
    };
    // A frame of a check: from the end of the previous frame's present (a probe included) to the start of
    // its own, and the present.
    struct Timing
    {
        int64_t before = 0;
        int64_t present = 0;
    };
    static constexpr int kept = 8; // a check's last comparable frames, to find one that differs enough
    // What the detector makes of the frame that ends now; about 180 bytes.
    struct Verdict
    {
        Phase phase = Phase::Checking;
        Phase from = Phase::Watching; // Checking: where a check that cannot tell returns
        int run = 0;                  // Watching: frames in a row too short for any display
        int counted = 0;              // frames since the last check, or of this check
        int checkAfter = framesBetweenChecks; // Watching: frames until the next check
        uint32_t history = 0;         // Checking: one bit a frame that told something, newest lowest; 1 waited
        int told = 0;                 // Checking: frames that told something
        Timing recent[kept];          // Checking: the last comparable frames, newest first
        int recentCount = 0;
    };
    static Verdict Enter(Phase phase, Phase from = Phase::Watching); // from: of a check
    Evidence Weigh(Verdict& verdict, int64_t frameNanoseconds, PresentWait presented) const;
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
    Verdict state;
    int64_t heldTo = 0; // of the last Wait
};
}
