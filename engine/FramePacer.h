// FramePacer: keeps the frame loop to the display's pace wherever presenting does not. A driver that
// refuses vertical sync never waits. One that accepts it may still not wait: a covered, hidden or
// minimised window, an offscreen driver, a setting that forces it off. So where vertical sync was accepted
// the pacer weighs what each frame shows, without assuming the display's rate (displays run at 60 to
// 360 Hz, and many systems cannot tell theirs):
// - a present that held the thread (PresentWait) waited for the display, unless another program had the
//   core meanwhile; a waiting display holds it for much of its interval, whatever its rate;
// - a present that returned at once, or a frame under half the fastest display's interval, did not;
// - anything else tells nothing. The thread being preempted elsewhere in the frame does not matter.
// Several frames in a row that did not wait start the pacing; every few seconds a few frames run unpaced,
// and pacing stops when most of them waited. One stall never decides either way.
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
        Accepted, // presenting may wait: paced only while frames show it does not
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

    // The window went to another display, or the display changed its mode. Nothing else is forgotten: a
    // pace in force is checked again at once, as frames on a new display may show otherwise.
    void SetDisplayInterval(int64_t displayInterval);
    // Called once a frame, after it was presented, with the window as it is now and what presenting took.
    void Wait(Showing showing, PresentWait presented);
    // Whether Wait would sleep if called now: the frame has time to spare.
    bool WillWait(Showing showing, PresentWait presented) const;
    // The rate the last Wait held frames to, in Hz; 0 while presenting paces them.
    int PacedRate() const;

    static void SleepNanoseconds(int64_t nanoseconds);

    static constexpr int64_t fastestInterval = 1000000000 / 360; // the fastest display we support
    // A present this short did not wait. The offscreen driver's swap takes 0.01 to 0.4 ms; a waiting display
    // holds it for longer unless the frame's own work ended within this of the display's next refresh.
    static constexpr int64_t atOnce = fastestInterval / 8;
    static constexpr int64_t unknownRateInterval = 1000000000 / 60; // the pace where the rate is unknown
    static constexpr int framesToPace = 8;           // in a row; more than any driver queues ahead
    static constexpr int framesBetweenChecks = 300;  // paced; about five seconds at 60 Hz
    static constexpr int checkWindow = 8;            // the last frames of a check that showed something...
    static constexpr int waitsToStop = 6;            // ...of which this many waited: pacing stops
    static constexpr int checkFramesAtMost = 3 * framesToPace; // undecided: paced on
    static constexpr int64_t minimizedInterval = 50000000; // 20 Hz: the world and its sounds go on unseen

private:
    enum class Phase
    {
        Watching, // presenting is taken to wait; frames are weighed
        Pacing,
        Checking, // unpaced frames show whether presenting waits again
    };
    enum class Evidence
    {
        None,
        Waited,
        DidNotWait,
    };
    // What the detector makes of the frame that ends now.
    struct Verdict
    {
        Phase phase = Phase::Watching;
        int run = 0;          // Watching, Checking: frames in a row that did not wait
        int counted = 0;      // Pacing: frames since the last check; Checking: frames of this check
        uint32_t history = 0; // Checking: one bit a frame that showed something, newest lowest; 1 waited
    };
    Evidence Weigh(int64_t frameNanoseconds, PresentWait presented) const;
    Verdict Judge(int64_t now, Showing showing, PresentWait presented) const;
    // The interval the frame ending now is held to; 0 for none.
    int64_t HeldTo(const Verdict& verdict, Showing showing) const;
    int64_t Pace() const { return interval > 0 ? interval : unknownRateInterval; }

    int64_t interval; // 0: unknown
    VerticalSync sync;
    FrameTimer::Clock clock;
    Sleep sleep;
    int64_t lastEnd = 0;    // when the previous wait ended as scheduled; 0 before the first
    int64_t frameStart = 0; // when the previous wait really returned: this frame's own time starts there
    Verdict state;
    int64_t heldTo = 0; // of the last Wait
};
}
