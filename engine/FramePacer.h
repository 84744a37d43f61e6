// FramePacer: keeps the frame loop to the display's pace wherever presenting does not. A driver that
// refuses vertical sync never waits. One that accepts it may still not wait: a covered, hidden or
// minimised window, an offscreen driver, a setting that forces it off. So where vertical sync was accepted
// the pacer watches each frame's own time (its update, render and present, without the pacer's sleep):
// several frames in a row under half the display's interval start the pacing, and every few seconds a
// few frames run unpaced to see whether presenting waits again. Under half, not under the whole: where the
// display's rate is unknown and taken as 60 Hz, a 75 Hz display's frames must not be held to 60. A long
// frame during which the thread was preempted (a busy machine) tells nothing and is not counted.
// A minimised window is paced lower and a hidden one to the display's rate, whatever the driver says.
// Each wait ends one interval after the previous one ended, so oversleeping does not add up; a frame that
// ran past its time starts the count again from now rather than rushing to catch up.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/FrameTimer.h"

namespace R37
{
class FramePacer
{
public:
    using Sleep = std::function<void(int64_t)>; // nanoseconds
    // How often the loop's thread has been preempted so far (only differences are used).
    using Preemptions = std::function<int64_t()>;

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

    // A display interval of 0 or less never waits.
    FramePacer(int64_t displayInterval, VerticalSync sync, FrameTimer::Clock clock = FrameTimer::SteadyNanoseconds,
               Sleep sleep = SleepNanoseconds, Preemptions preemptions = ThreadPreemptions);

    // Called once a frame, after it was presented, with the window as it is now.
    void Wait(Showing showing = Showing::Shown);
    // Whether Wait would sleep if called now: the frame has time to spare.
    bool WillWait(Showing showing = Showing::Shown) const;
    // The rate the last Wait held frames to, in Hz; 0 while presenting paces them (or nothing does).
    int PacedRate() const;

    static void SleepNanoseconds(int64_t nanoseconds);
    static int64_t ThreadPreemptions();

    static constexpr int shortFramesToPace = 8;      // in a row; more than any driver queues ahead
    static constexpr int framesBetweenChecks = 300;   // paced; about five seconds at 60 Hz
    static constexpr int checkFramesAtMost = 3 * shortFramesToPace; // undecided: paced on
    static constexpr int64_t minimizedInterval = 50000000; // 20 Hz: the world and its sounds go on unseen

private:
    enum class Phase
    {
        Watching, // presenting is taken to wait; frames are counted
        Pacing,
        Checking, // unpaced frames show whether presenting waits again
    };
    // What the detector makes of the frame that ends now.
    struct Verdict
    {
        Phase phase;
        int shortRun; // Watching, Checking: frames in a row under half the interval
        int longRun;  // Checking: frames in a row of at least half
        int counted;  // Pacing: frames since the last check; Checking: frames of this check
    };
    Verdict Judge(int64_t now, Showing showing) const;
    // The interval the frame ending now is held to; 0 for none.
    int64_t HeldTo(const Verdict& verdict, Showing showing) const;

    int64_t interval;
    VerticalSync sync;
    FrameTimer::Clock clock;
    Sleep sleep;
    Preemptions preemptions;
    int64_t lastEnd = 0;    // when the previous wait ended as scheduled; 0 before the first
    int64_t frameStart = 0; // when the previous wait really returned: this frame's own time starts there
    int64_t preemptionsAtStart = 0;
    Verdict state{Phase::Watching, 0, 0, 0};
    int64_t heldTo = 0; // of the last Wait
};
}
