// The frame loop's pace and its log, on a clock the test moves.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/FrameLog.h"
#include "engine/FramePacer.h"
#include "tests/support/LogCapture.h"

using namespace R37;
using R37::Testing::LogCapture;
using Showing = R37::FramePacer::Showing;
using VerticalSync = R37::FramePacer::VerticalSync;

namespace
{
constexpr int64_t us = 1000;
constexpr int64_t ms = 1000000;
constexpr int64_t display = 16666666; // 60 Hz
constexpr int64_t swapAtOnce = 20 * us; // a present that does not wait, as the offscreen driver's

int64_t IntervalOf(int rate)
{
    return 1000000000 / rate;
}

// A display whose presenting waits. It refreshes every `period` from time 0; a frame presented at t is shown
// at the first refresh after t and after the previous frame's; the present returns once fewer than `queue`
// frames wait to be shown (1: double buffered, 2: triple buffered).
struct WaitingDisplay
{
    explicit WaitingDisplay(int64_t period_, int queue_ = 1) : period(period_), queue(queue_) {}

    int64_t period;
    int queue;
    std::deque<int64_t> shownAt; // the frames not yet known to be off the screen, oldest first
    int frames = 0;
    int shownOnce = 0; // frames that stayed on the screen for exactly one refresh

    // When a present made at t returns.
    int64_t Present(int64_t t)
    {
        int64_t at = (t / period + 1) * period;
        if (!shownAt.empty())
        {
            at = std::max(at, shownAt.back() + period);
            ++frames;
            shownOnce += at - shownAt.back() == period ? 1 : 0;
        }
        shownAt.push_back(at);
        while (int(shownAt.size()) > queue)
            shownAt.pop_front();
        return std::max(t, shownAt.front());
    }
    double ShareShownOnce() const { return frames ? double(shownOnce) / frames : 0.0; }
};

// A frame loop on a fake clock: each frame takes its work (update and render), then its present, then the
// pacer's wait. Sleeps move the clock exactly.
class FakeLoop
{
public:
    explicit FakeLoop(VerticalSync sync, int64_t reportedInterval = display)
        : pacer(
              reportedInterval, sync, [this] { return now; },
              [this](int64_t nanoseconds) {
                  slept += nanoseconds;
                  now += nanoseconds;
              })
    {
    }

    // How long the pacer slept after a frame of `work` whose present held the thread for `held`; 0 when it
    // did not. `preempted`: the thread lost its core during the present.
    int64_t Frame(int64_t work, int64_t held = swapAtOnce, bool preempted = false, Showing showing = Showing::Shown)
    {
        now += work + held;
        slept = 0;
        const PresentWait presented{held, preempted};
        const bool willWait = pacer.WillWait(showing, presented);
        pacer.Wait(showing, presented);
        EXPECT_EQ(willWait, slept > 0) << "WillWait foretells the wait";
        ++frames;
        paced += pacer.PacedRate() > 0 ? 1 : 0;
        return slept;
    }
    // A frame presented on a display that waits.
    int64_t FrameOn(WaitingDisplay& screen, int64_t work, bool preempted = false)
    {
        return Frame(work, screen.Present(now + work) - (now + work), preempted);
    }
    // Frames of `work` presented at once until one is slept after; how many ran unpaced before it (-1: none
    // within `limit`).
    int UnpacedBeforeASleep(int64_t work, int limit)
    {
        for (int i = 0; i < limit; ++i)
            if (Frame(work) > 0)
                return i;
        return -1;
    }

    int64_t now = 1000;
    int64_t slept = 0;
    int frames = 0;
    int paced = 0; // frames after which PacedRate said paced
    FramePacer pacer;
};

// Frame work that varies as a real game's does, the same on every run.
class Jitter
{
public:
    explicit Jitter(unsigned seed) : random(seed) {}
    int64_t Between(int64_t low, int64_t high) { return std::uniform_int_distribution<int64_t>(low, high)(random); }
    bool OneIn(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random) == 0; }

private:
    std::mt19937 random;
};

TEST(FramePacerTest, HoldsFramesToTheIntervalWithoutDrift)
{
    int64_t now = 0;
    std::vector<int64_t> sleeps;
    FramePacer pacer(16, VerticalSync::Refused, [&now] { return now; }, [&](int64_t nanoseconds) {
        sleeps.push_back(nanoseconds);
        now += nanoseconds + 1; // every sleep oversleeps a little
    });
    struct Step
    {
        int64_t work;  // the frame's own time before its wait
        int64_t slept; // -1: no sleep
    };
    const Step steps[] = {
        {5, -1},  // the first frame only starts the count
        {5, 11},  // ends 16 after the first
        {5, 10},  // the oversleep is taken back: 16 after the previous end, not after the wake
        {30, -1}, // late: no catching up...
        {4, 12},  // ...the count starts again from the late frame
    };
    for (const Step& step : steps)
    {
        sleeps.clear();
        now += step.work;
        EXPECT_EQ(pacer.WillWait(Showing::Shown, {}), step.slept >= 0) << step.work;
        pacer.Wait(Showing::Shown, {});
        if (step.slept < 0)
            EXPECT_TRUE(sleeps.empty()) << step.work;
        else
            EXPECT_EQ(sleeps, std::vector<int64_t>{step.slept}) << step.work;
    }
    EXPECT_EQ(pacer.PacedRate(), 62500000);
}

// Displays from 60 to 240 Hz whose presenting waits, double or triple buffered, with their rate reported or
// not (taken as 60 Hz, it once paced a 144 Hz display to 60 on top of its own wait). Frames vary from a
// fifth of the interval to nearly all of it, some miss a refresh, a stall comes now and then with the
// driver's queue filling after it, and some presents lose the core. None is paced.
TEST(FramePacerTest, ADisplayWhosePresentingWaitsIsNeverPacedWhateverItsRate)
{
    for (const int rate : {60, 75, 120, 144, 165, 240})
        for (const bool reported : {true, false})
            for (const int queue : {1, 2})
            {
                SCOPED_TRACE(std::to_string(rate) + " Hz, " + (reported ? "reported" : "unknown") + ", queue " +
                             std::to_string(queue));
                WaitingDisplay screen(IntervalOf(rate), queue);
                FakeLoop loop(VerticalSync::Accepted, reported ? IntervalOf(rate) : 0);
                Jitter jitter(unsigned(rate * 10 + queue));
                int64_t slept = 0;
                for (int i = 0; i < 3000; ++i)
                {
                    int64_t work = jitter.Between(screen.period / 5, screen.period * 9 / 10);
                    if (jitter.OneIn(50))
                        work = screen.period * 3 / 2; // a refresh missed
                    if (i % 500 == 250)
                        work = 90 * ms; // a stall
                    slept += loop.FrameOn(screen, work, jitter.OneIn(10));
                }
                EXPECT_EQ(slept, 0);
                EXPECT_EQ(loop.paced, 0);
            }
}

// The window goes from a 60 Hz display to a 144 Hz one. Its frames run at 144 before the new rate is read
// (the event comes later, or never and the once-a-second look finds it), and after.
TEST(FramePacerTest, ADisplayChangeFrom60To144HzHoldsTheNewRate)
{
    FakeLoop loop(VerticalSync::Accepted, IntervalOf(60));
    WaitingDisplay at60(IntervalOf(60));
    for (int i = 0; i < 200; ++i)
        loop.FrameOn(at60, 2 * ms);
    WaitingDisplay at144(IntervalOf(144));
    for (int i = 0; i < 144; ++i)
        loop.FrameOn(at144, 2 * ms, true); // short of half of 60 Hz, each present losing its core
    loop.pacer.SetDisplayInterval(IntervalOf(144));
    for (int i = 0; i < 1000; ++i)
        loop.FrameOn(at144, 2 * ms);
    EXPECT_EQ(loop.paced, 0);
    EXPECT_GT(at144.ShareShownOnce(), 0.99);

    // Refused vertical sync: the pace follows the display.
    FakeLoop refused(VerticalSync::Refused, IntervalOf(60));
    refused.Frame(2 * ms);
    EXPECT_EQ(refused.Frame(2 * ms), IntervalOf(60) - 2 * ms - swapAtOnce);
    refused.pacer.SetDisplayInterval(IntervalOf(144));
    EXPECT_EQ(refused.Frame(2 * ms), IntervalOf(144) - 2 * ms - swapAtOnce);
    EXPECT_EQ(refused.pacer.PacedRate(), 144);
    refused.pacer.SetDisplayInterval(0);
    EXPECT_EQ(refused.Frame(2 * ms), IntervalOf(60) - 2 * ms - swapAtOnce) << "unknown: 60 Hz";

    // A pace in force takes the new rate and is checked again at once.
    FakeLoop paced(VerticalSync::Accepted, 0);
    paced.Frame(2 * ms);
    ASSERT_EQ(paced.UnpacedBeforeASleep(2 * ms, 20), FramePacer::framesToPace - 1);
    EXPECT_EQ(paced.pacer.PacedRate(), 60);
    paced.pacer.SetDisplayInterval(IntervalOf(144));
    EXPECT_EQ(paced.UnpacedBeforeASleep(2 * ms, 40), FramePacer::framesToPace - 1);
    EXPECT_EQ(paced.pacer.PacedRate(), 144);
}

// A driver that never waits (the offscreen one; a present now and then held by the system, not the
// display) is paced from its first frames, with the rate known or not, on a fraction of the frames it
// would draw, and stays paced through its checks.
TEST(FramePacerTest, ADriverThatNeverWaitsIsStillPaced)
{
    for (const int64_t reported : {IntervalOf(60), IntervalOf(144), int64_t(0)})
    {
        SCOPED_TRACE(reported);
        const int64_t pace = reported > 0 ? reported : IntervalOf(60);
        FakeLoop loop(VerticalSync::Accepted, reported);
        Jitter jitter(3);
        int firstSleep = -1;
        for (int i = 0; i < 3000; ++i)
        {
            const int64_t held = jitter.OneIn(50) ? jitter.Between(400 * us, 3 * ms) : jitter.Between(5 * us, 300 * us);
            if (loop.Frame(jitter.Between(1 * ms, 5 * ms), held) > 0 && firstSleep < 0)
                firstSleep = i;
        }
        EXPECT_GE(firstSleep, 0);
        EXPECT_LE(firstSleep, 3 * FramePacer::framesToPace);
        EXPECT_GT(loop.paced, 3000 * 95 / 100);
        EXPECT_EQ(loop.pacer.PacedRate(), int(1000000000 / pace));
    }
}

TEST(FramePacerTest, EightFramesInARowThatDidNotWaitStartThePace)
{
    FakeLoop loop(VerticalSync::Accepted);
    loop.Frame(2 * ms); // the first frame only starts the count
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(loop.Frame(2 * ms), 0);
    EXPECT_EQ(loop.Frame(2 * ms, 4 * ms), 0) << "a present held by the display";
    EXPECT_EQ(loop.UnpacedBeforeASleep(2 * ms, 20), 7) << "the count starts again after it";
    EXPECT_EQ(loop.pacer.PacedRate(), 60);

    FakeLoop busy(VerticalSync::Accepted);
    busy.Frame(2 * ms);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(busy.Frame(2 * ms), 0);
    EXPECT_EQ(busy.Frame(40 * ms, 30 * ms, true), 0) << "another program had the core: tells nothing";
    EXPECT_EQ(busy.Frame(2 * ms, 2 * ms, true), 0) << "tells nothing either, though short of half of 60 Hz";
    EXPECT_EQ(busy.Frame(500 * us, 600 * us, true), 0) << "too short for any display: did not wait";
    EXPECT_EQ(busy.UnpacedBeforeASleep(2 * ms, 20), 1) << "the eighth";
    EXPECT_EQ(busy.slept, display - 2 * ms - swapAtOnce) << "held to one interval after the previous frame ended";
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(busy.Frame(3 * ms), display - 3 * ms - swapAtOnce);
    EXPECT_EQ(busy.Frame(20 * ms), 0) << "a late frame is not made later";
    EXPECT_EQ(busy.Frame(3 * ms), display - 3 * ms - swapAtOnce) << "pacing goes on from it";
}

// While paced, every few seconds the pacer lets frames run unpaced: if presenting waits again (the window
// came out from under another) most of them show it and pacing stops; if not, it goes on; a check that
// cannot tell goes on pacing, and one stall decides nothing.
TEST(FramePacerTest, PacingChecksNowAndThenWhetherPresentingWaitsAgain)
{
    const struct
    {
        const char* what;
        std::vector<std::pair<int64_t, bool>> check; // each frame's present: held for, preempted meanwhile
        bool paced;                                  // after the check
    } cases[] = {
        {"still at once", {}, true},
        {"the driver's queue filling, then waits",
         {{0, false}, {0, false}, {0, false}, {9 * ms, false}, {9 * ms, false}, {9 * ms, false}, {9 * ms, false},
          {9 * ms, false}, {9 * ms, false}},
         false},
        {"one stall", {{0, false}, {10000 * ms, false}, {0, false}}, true},
        {"every present preempted: undecided", std::vector<std::pair<int64_t, bool>>(30, {9 * ms, true}), true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        FakeLoop loop(VerticalSync::Accepted);
        loop.Frame(2 * ms);
        ASSERT_EQ(loop.UnpacedBeforeASleep(2 * ms, 20), 7);
        for (int i = 1; i < FramePacer::framesBetweenChecks; ++i)
            ASSERT_GT(loop.Frame(2 * ms), 0) << i;
        int unpaced = 0;
        for (const auto& [held, preempted] : c.check)
            unpaced += loop.Frame(1 * ms, held, preempted) == 0 ? 1 : 0;
        int more = 0;
        while (more < 40 && loop.Frame(10 * ms) == 0)
            ++more;
        if (c.paced)
            EXPECT_LE(unpaced + more, FramePacer::checkFramesAtMost) << "paced on";
        else
            EXPECT_EQ(more, FramePacer::framesToPace - 1) << "unpaced, then watched afresh";
    }
}

// A machine so busy that the loop's thread loses its core several times a frame, and frames run long: once
// the display waits again (the window uncovered), the checks find it though most presents were preempted.
TEST(FramePacerTest, ABusyMachineFindsADisplayThatWaitsAgainWithinAFewChecks)
{
    FakeLoop loop(VerticalSync::Accepted, 0);
    loop.Frame(2 * ms);
    ASSERT_EQ(loop.UnpacedBeforeASleep(2 * ms, 20), 7) << "covered: presenting does not wait";
    WaitingDisplay screen(IntervalOf(60));
    Jitter jitter(11);
    int frames = 0;
    while (frames < 3 * (FramePacer::framesBetweenChecks + FramePacer::checkFramesAtMost) && loop.pacer.PacedRate() > 0)
    {
        // Long frames, and presents that lose their core two times in three.
        loop.FrameOn(screen, jitter.Between(5 * ms, 40 * ms), !jitter.OneIn(3));
        ++frames;
    }
    EXPECT_EQ(loop.pacer.PacedRate(), 0) << "after " << frames << " frames";
}

// Nothing of a minimised or hidden window is seen, and drivers present it without waiting: it is paced
// at once, whatever the driver said of vertical sync; once shown again, frames are watched afresh.
TEST(FramePacerTest, AMinimisedOrHiddenWindowIsPacedWhateverTheDriverSays)
{
    const struct
    {
        VerticalSync sync;
        int64_t reported;
        int64_t pace;
        int64_t minimized; // the interval a minimised window is held to
    } cases[] = {
        {VerticalSync::Accepted, display, display, FramePacer::minimizedInterval},
        {VerticalSync::Refused, display, display, FramePacer::minimizedInterval},
        {VerticalSync::Accepted, 0, display, FramePacer::minimizedInterval}, // unknown: 60 Hz
        {VerticalSync::Accepted, 100 * ms, 100 * ms, 100 * ms}, // a display slower than the minimised pace
    };
    for (const auto& c : cases)
    {
        FakeLoop loop(c.sync, c.reported);
        loop.Frame(c.pace);
        const int64_t work = 2 * ms - swapAtOnce;
        EXPECT_EQ(loop.Frame(work, swapAtOnce, false, Showing::Minimized), c.minimized - 2 * ms);
        EXPECT_EQ(loop.Frame(work, swapAtOnce, false, Showing::Minimized), c.minimized - 2 * ms);
        EXPECT_EQ(loop.pacer.PacedRate(), int(1000000000 / c.minimized));
        EXPECT_EQ(loop.Frame(work, swapAtOnce, false, Showing::Hidden), c.pace - 2 * ms);
        EXPECT_EQ(loop.pacer.PacedRate(), int(1000000000 / c.pace));
        if (c.sync == VerticalSync::Accepted)
        {
            EXPECT_EQ(loop.Frame(2 * ms, c.pace - 2 * ms), 0) << "shown: presenting waits";
            EXPECT_EQ(loop.UnpacedBeforeASleep(work, 20), 7) << "watched afresh";
        }
        else
        {
            EXPECT_EQ(loop.Frame(work), c.pace - 2 * ms);
        }
    }
}

TEST(FrameLogTest, WritesOneLineASecondWithTheFramesTheirLongestAndThePace)
{
    int64_t now = 1000;
    FrameLog log([&now] { return now; });
    LogCapture captured(TraceInformation);
    EXPECT_FALSE(log.Count(900000000, 60)); // the first frame only starts the count: its start-up is not a frame
    for (int i = 0; i < 59; ++i)
    {
        now += 16000000;
        EXPECT_FALSE(log.Count(i == 20 ? 25000000 : 16000000, 60));
    }
    EXPECT_EQ(captured.Text(), "") << "not a second yet";

    LogCapture second(TraceInformation);
    now += 60000000;
    EXPECT_TRUE(log.Count(16000000, 60)) << "the 60th frame completes the second";
    for (int i = 0; i < 10; ++i)
    {
        now += 100000000;
        log.Count(100000000, 0);
    }
    EXPECT_EQ(second.Text(), "[EngineCore] 60 frames in 1.004 s, the longest 25.0 ms; paced to 60 Hz.\n"
                             "[EngineCore] 10 frames in 1.000 s, the longest 100.0 ms; not paced.\n");
}
}
