// The frame loop's pace and its log, on a clock the test moves.
#include <cstdint>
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
constexpr int64_t ms = 1000000;
constexpr int64_t display = 16666666; // 60 Hz

// A frame loop on a fake clock: each frame takes its work time (update, render and present), then the
// pacer's wait. Sleeps move the clock exactly; the preemption count moves when a frame says so.
class FakeLoop
{
public:
    explicit FakeLoop(VerticalSync sync, int64_t interval = display)
        : pacer(
              interval, sync, [this] { return now; },
              [this](int64_t nanoseconds) {
                  slept += nanoseconds;
                  now += nanoseconds;
              },
              [this] { return preemptions; })
    {
    }

    // How long the pacer slept after a frame of `work`; 0 when it did not.
    int64_t Frame(int64_t work, Showing showing = Showing::Shown, bool preempted = false)
    {
        now += work;
        if (preempted)
            ++preemptions;
        slept = 0;
        const bool willWait = pacer.WillWait(showing);
        pacer.Wait(showing);
        EXPECT_EQ(willWait, slept > 0) << "WillWait foretells the wait";
        return slept;
    }
    // Frames of `work` until one is slept after; how many ran unpaced before it (-1: none within `limit`).
    int UnpacedBeforeASleep(int64_t work, int limit)
    {
        for (int i = 0; i < limit; ++i)
            if (Frame(work) > 0)
                return i;
        return -1;
    }

    int64_t now = 1000;
    int64_t slept = 0;
    int64_t preemptions = 0;
    FramePacer pacer;
};

TEST(FramePacerTest, HoldsFramesToTheIntervalWithoutDrift)
{
    int64_t now = 0;
    std::vector<int64_t> sleeps;
    FramePacer pacer(
        16, VerticalSync::Refused, [&now] { return now; },
        [&](int64_t nanoseconds) {
            sleeps.push_back(nanoseconds);
            now += nanoseconds + 1; // every sleep oversleeps a little
        },
        [] { return int64_t(0); });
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
        EXPECT_EQ(pacer.WillWait(), step.slept >= 0) << step.work;
        pacer.Wait();
        if (step.slept < 0)
            EXPECT_TRUE(sleeps.empty()) << step.work;
        else
            EXPECT_EQ(sleeps, std::vector<int64_t>{step.slept}) << step.work;
    }
    EXPECT_EQ(pacer.PacedRate(), 62500000);

    FramePacer off(0, VerticalSync::Accepted, [&now] { return now; },
                   [&](int64_t nanoseconds) { sleeps.push_back(nanoseconds); });
    sleeps.clear();
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FALSE(off.WillWait(Showing::Minimized));
        off.Wait(Showing::Minimized);
    }
    EXPECT_TRUE(sleeps.empty()) << "an interval of 0 never waits";
    EXPECT_EQ(off.PacedRate(), 0);
}

// Presenting that waits for the display gives frames of its interval; a driver that queues frames ahead
// gives a few short ones after a stall while its queue fills, and a faster display than the one assumed
// (75 Hz where the rate was unknown and taken as 60) gives frames short of the interval but not by half.
// None of them is paced.
TEST(FramePacerTest, FramesThatPresentingHoldsAreNeverPaced)
{
    FakeLoop loop(VerticalSync::Accepted);
    for (int round = 0; round < 20; ++round)
    {
        EXPECT_EQ(loop.Frame(90 * ms), 0) << "a stall";
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(loop.Frame(2 * ms), 0) << "the driver's queue filling";
        for (int i = 0; i < 30; ++i)
            EXPECT_EQ(loop.Frame(display), 0);
        for (int i = 0; i < 30; ++i)
            EXPECT_EQ(loop.Frame(13333333), 0) << "75 Hz";
    }
    EXPECT_EQ(loop.pacer.PacedRate(), 0);
}

TEST(FramePacerTest, FramesUnderHalfTheIntervalArePacedFromTheEighthInARow)
{
    FakeLoop loop(VerticalSync::Accepted);
    loop.Frame(2 * ms); // the first frame only starts the count
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(loop.Frame(2 * ms), 0);
    EXPECT_EQ(loop.Frame(9 * ms), 0) << "half the interval or more: presenting may have waited";
    EXPECT_EQ(loop.UnpacedBeforeASleep(2 * ms, 20), 7) << "the count starts again after it";
    EXPECT_EQ(loop.pacer.PacedRate(), 60);

    FakeLoop busy(VerticalSync::Accepted);
    busy.Frame(2 * ms);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(busy.Frame(2 * ms), 0);
    EXPECT_EQ(busy.Frame(40 * ms, Showing::Shown, true), 0) << "another program had the core: not counted";
    EXPECT_EQ(busy.Frame(2 * ms, Showing::Shown, true), 0) << "short all the same: counted";
    EXPECT_EQ(busy.UnpacedBeforeASleep(2 * ms, 20), 1) << "the eighth short frame";
    EXPECT_EQ(busy.slept, display - 2 * ms) << "held to one interval after the previous frame ended";
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(busy.Frame(3 * ms), display - 3 * ms);
    EXPECT_EQ(busy.Frame(20 * ms), 0) << "a late frame is not made later";
    EXPECT_EQ(busy.Frame(3 * ms), display - 3 * ms) << "pacing goes on from it";
}

// While paced, every few seconds the pacer lets frames run unpaced: if presenting waits again (the window
// came out from under another) they come back at the display's interval and pacing stops; if not, it goes
// on after the short frames; a check that cannot tell goes on pacing.
TEST(FramePacerTest, PacingChecksNowAndThenWhetherPresentingWaitsAgain)
{
    FakeLoop loop(VerticalSync::Accepted);
    loop.Frame(2 * ms);
    ASSERT_EQ(loop.UnpacedBeforeASleep(2 * ms, 20), 7);
    for (int i = 1; i < FramePacer::framesBetweenChecks; ++i)
        ASSERT_GT(loop.Frame(2 * ms), 0) << i;
    EXPECT_EQ(loop.UnpacedBeforeASleep(2 * ms, 40), FramePacer::shortFramesToPace - 1)
        << "presenting still does not wait";

    for (int i = 1; i < FramePacer::framesBetweenChecks; ++i)
        ASSERT_GT(loop.Frame(2 * ms), 0) << i;
    EXPECT_EQ(loop.pacer.PacedRate(), 60);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(loop.Frame(2 * ms), 0) << "the driver's queue filling";
    for (int i = 0; i < FramePacer::shortFramesToPace; ++i)
        EXPECT_EQ(loop.Frame(display), 0);
    EXPECT_EQ(loop.pacer.PacedRate(), 0) << "presenting waits again";
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(loop.Frame(display), 0) << i;

    // Undecided: frames under and over half the interval taking turns.
    ASSERT_EQ(loop.UnpacedBeforeASleep(2 * ms, 20), 7);
    for (int i = 1; i < FramePacer::framesBetweenChecks; ++i)
        ASSERT_GT(loop.Frame(2 * ms), 0) << i;
    int unpaced = 0;
    while (unpaced < 100 && loop.Frame(unpaced % 2 ? 2 * ms : 30 * ms) == 0)
        ++unpaced;
    EXPECT_EQ(unpaced, FramePacer::checkFramesAtMost - 1);
    EXPECT_EQ(loop.pacer.PacedRate(), 60);
}

// Nothing of a minimised or hidden window is seen, and drivers present it without waiting: it is paced
// at once, whatever the driver said of vertical sync; once shown again, frames are watched afresh.
TEST(FramePacerTest, AMinimisedOrHiddenWindowIsPacedWhateverTheDriverSays)
{
    const struct
    {
        VerticalSync sync;
        int64_t interval;
        int64_t minimized; // the interval a minimised window is held to
    } cases[] = {
        {VerticalSync::Accepted, display, FramePacer::minimizedInterval},
        {VerticalSync::Refused, display, FramePacer::minimizedInterval},
        {VerticalSync::Accepted, 100 * ms, 100 * ms}, // a display slower than the minimised pace
    };
    for (const auto& c : cases)
    {
        FakeLoop loop(c.sync, c.interval);
        loop.Frame(c.interval);
        EXPECT_EQ(loop.Frame(2 * ms, Showing::Minimized), c.minimized - 2 * ms);
        EXPECT_EQ(loop.Frame(2 * ms, Showing::Minimized), c.minimized - 2 * ms);
        EXPECT_EQ(loop.pacer.PacedRate(), int(1000000000 / c.minimized));
        EXPECT_EQ(loop.Frame(2 * ms, Showing::Hidden), c.interval - 2 * ms);
        EXPECT_EQ(loop.pacer.PacedRate(), int(1000000000 / c.interval));
        if (c.sync == VerticalSync::Accepted)
        {
            EXPECT_EQ(loop.Frame(c.interval), 0) << "shown: presenting waits";
            EXPECT_EQ(loop.UnpacedBeforeASleep(2 * ms, 20), 7) << "watched afresh";
        }
        else
        {
            EXPECT_EQ(loop.Frame(2 * ms), c.interval - 2 * ms);
        }
    }
}

TEST(FrameLogTest, WritesOneLineASecondWithTheFramesTheirLongestAndThePace)
{
    int64_t now = 1000;
    FrameLog log([&now] { return now; });
    LogCapture captured(TraceInformation);
    log.Count(900000000, 60); // the first frame only starts the count: its start-up is not a frame of the rate
    for (int i = 0; i < 59; ++i)
    {
        now += 16000000;
        log.Count(i == 20 ? 25000000 : 16000000, 60);
    }
    EXPECT_EQ(captured.Text(), "") << "not a second yet";

    LogCapture second(TraceInformation);
    now += 60000000;
    log.Count(16000000, 60); // the 60th frame completes the second
    for (int i = 0; i < 10; ++i)
    {
        now += 100000000;
        log.Count(100000000, 0);
    }
    EXPECT_EQ(second.Text(), "[EngineCore] 60 frames in 1.004 s, the longest 25.0 ms; paced to 60 Hz.\n"
                             "[EngineCore] 10 frames in 1.000 s, the longest 100.0 ms; not paced.\n");
}
}
