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

    // When a present made at t returns; `late`: the thread woke that long after the refresh.
    int64_t Present(int64_t t, int64_t late = 0)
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
        return std::max(t, shownAt.front()) + late;
    }
    double ShareShownOnce() const { return frames ? double(shownOnce) / frames : 0.0; }
};

// A frame loop on a fake clock: each frame takes its work (update and render), then its present, then the
// pacer's wait. Sleeps move the clock exactly. A sleep of exactly probeHold is a check holding the next frame
// back; every other is the pace.
class FakeLoop
{
public:
    explicit FakeLoop(VerticalSync sync, int64_t reportedInterval = display)
        : pacer(
              reportedInterval, sync, [this] { return now; },
              [this](int64_t nanoseconds) {
                  if (nanoseconds == FramePacer::probeHold)
                      ++probes;
                  else
                      slept += nanoseconds;
                  now += nanoseconds;
              })
    {
    }

    // How long the pacer slept for the pace after a frame of `work` whose present held the thread for
    // `held`; 0 when it did not. `preempted`: the thread lost its core during the present.
    int64_t Frame(int64_t work, int64_t held = swapAtOnce, bool preempted = false, Showing showing = Showing::Shown)
    {
        now += work + held;
        slept = 0;
        const int probesBefore = probes;
        const PresentWait presented{held, preempted};
        const bool willWait = pacer.WillWait(showing, presented);
        pacer.Wait(showing, presented);
        EXPECT_EQ(willWait, slept > 0 || probes > probesBefore) << "WillWait foretells the wait";
        ++frames;
        paced += pacer.PacedRate() > 0 ? 1 : 0;
        pacedSleeps += slept > 0 ? 1 : 0;
        return slept;
    }
    // A frame presented on a display that waits. On a busy machine the thread may wake `late` after the
    // refresh: another program's time, which the present says.
    int64_t FrameOn(WaitingDisplay& screen, int64_t work, bool preempted = false, int64_t late = 0)
    {
        return Frame(work, screen.Present(now + work, late) - (now + work), preempted || late > 0);
    }
    // Frames of `work` whose present takes `held` without waiting, until one is slept after for the pace; how
    // many ran unpaced before it (-1: none within `limit`).
    int UnpacedBeforeASleep(int64_t work, int limit, int64_t held = swapAtOnce)
    {
        for (int i = 0; i < limit; ++i)
            if (Frame(work, held) > 0)
                return i;
        return -1;
    }

    int64_t now = 1000;
    int64_t slept = 0;
    int frames = 0;
    int probes = 0;      // frames held back by a check
    int paced = 0;       // frames after which PacedRate said paced
    int pacedSleeps = 0; // frames slept after for the pace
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

// The most frames checks hold back over `frames` frames, from the start on: the first check and the later ones
// no more often than every framesBetweenChecks frames, each holding back at most half of its frames.
int MostProbes(int frames)
{
    return (1 + frames / FramePacer::framesBetweenChecks) * (FramePacer::checkFramesAtMost / 2);
}

// A present that waits for nothing runs the first check and then watches, undisturbed: the pacer's first
// frames, done with.
void Settle(FakeLoop& loop, WaitingDisplay& screen, int64_t work)
{
    for (int i = 0; i <= FramePacer::checkFramesAtMost; ++i)
        loop.FrameOn(screen, work);
    ASSERT_EQ(loop.pacer.PacedRate(), 0);
}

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
// driver's queue filling after it, and some presents lose the core. None is paced; the checks hold a few
// frames back, and that is all.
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
                for (int i = 0; i < 3000; ++i)
                {
                    int64_t work = jitter.Between(screen.period / 5, screen.period * 9 / 10);
                    if (jitter.OneIn(50))
                        work = screen.period * 3 / 2; // a refresh missed
                    if (i % 500 == 250)
                        work = 90 * ms; // a stall
                    loop.FrameOn(screen, work, jitter.OneIn(10));
                }
                EXPECT_EQ(loop.pacedSleeps, 0);
                EXPECT_EQ(loop.paced, 0);
                EXPECT_LE(loop.probes, MostProbes(3000));
            }
}

// Frames that fill nearly all of a fast display's refresh: its present holds for a fraction of a millisecond,
// as a copy's would. Held back, it ends a refresh later instead of as long after: it waits, and is not paced
// (its rate unknown, it was held to 60 Hz). Nor on a busy machine, where the thread wakes late after most
// refreshes.
TEST(FramePacerTest, FramesFillingNearlyAllOfAFastDisplaysRefreshAreNotHeldTo60)
{
    for (const int rate : {120, 144, 240})
        for (const int fill : {95, 975, 98})
            for (const bool busy : {false, true})
            {
                const double share = fill > 100 ? fill / 1000.0 : fill / 100.0;
                SCOPED_TRACE(std::to_string(rate) + " Hz, frames at " + std::to_string(share) + (busy ? ", busy" : ""));
                WaitingDisplay screen(IntervalOf(rate));
                FakeLoop loop(VerticalSync::Accepted, 0);
                Jitter jitter(unsigned(rate + fill));
                const int64_t work = int64_t(double(screen.period) * share);
                for (int i = 0; i < 3000; ++i)
                {
                    const bool held = busy && !jitter.OneIn(3);
                    loop.FrameOn(screen, work + jitter.Between(-20 * us, 20 * us), false,
                                 held ? jitter.Between(100 * us, 3 * ms) : 0);
                }
                EXPECT_EQ(loop.paced, 0);
                if (!busy) // waking late, a frame misses its refresh now and then
                {
                    EXPECT_GT(screen.ShareShownOnce(), 0.97);
                }
            }
}

// Presents that wait for no display but take a while, and vary: a copy (a virtual display, a remote desktop,
// a compositor), or a driver with vertical sync forced off. Their length says nothing; held back, they take
// about as long as before. Paced from the first checks on, with the rate known or not, on a busy machine too.
TEST(FramePacerTest, APresentThatWaitsForNothingIsPacedHoweverLongItTakes)
{
    enum class Machine
    {
        Idle,
        Busy,     // the thread loses its core in a third of the presents
        Crowded,  // and other programs (the display server, the renderer's threads) lengthen half the copies
    };
    for (const int64_t copy : {int64_t(0), 500 * us, 1200 * us, 1800 * us, 3 * ms, 4 * ms})
        for (const int64_t reported : {IntervalOf(60), int64_t(0)})
            for (const Machine machine : {Machine::Idle, Machine::Busy, Machine::Crowded})
            {
                SCOPED_TRACE(std::to_string(copy / 1000) + " us, " + (reported ? "60 Hz" : "unknown") + ", machine " +
                             std::to_string(int(machine)));
                FakeLoop loop(VerticalSync::Accepted, reported);
                Jitter jitter(unsigned(copy / 1000 + 7 * int(machine)));
                int firstSleep = -1;
                for (int i = 0; i < 3000; ++i)
                {
                    // Drawn in the same order every frame, so that no draw depends on another.
                    const int64_t work = jitter.Between(1200 * us, 1800 * us);
                    const bool varies = jitter.OneIn(10);
                    const int64_t variation = jitter.Between(0, 1500 * us);
                    const bool crowded = jitter.OneIn(2);
                    const int64_t lengthened = jitter.Between(500 * us, 10 * ms);
                    const bool preempted = jitter.OneIn(3);
                    // A virtual display's copy varies by a fifth of a millisecond, now and then by more.
                    int64_t held = copy + (varies ? variation : variation * 4 / 15);
                    if (machine == Machine::Crowded && crowded)
                        held += lengthened;
                    if (loop.Frame(work, held, machine != Machine::Idle && preempted) > 0 && firstSleep < 0)
                        firstSleep = i;
                }
                EXPECT_GE(firstSleep, 0);
                EXPECT_LE(firstSleep, machine == Machine::Idle ? FramePacer::checkFramesAtMost
                                                               : FramePacer::checkFramesAtMost + FramePacer::framesBetweenChecks);
                EXPECT_GT(loop.paced, 3000 * 95 / 100);
                EXPECT_EQ(loop.pacer.PacedRate(), 60);
                EXPECT_LE(loop.probes, MostProbes(3000));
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
    ASSERT_GE(paced.UnpacedBeforeASleep(3 * ms, FramePacer::checkFramesAtMost + 1), 0);
    EXPECT_EQ(paced.pacer.PacedRate(), 60);
    paced.pacer.SetDisplayInterval(IntervalOf(144));
    EXPECT_EQ(paced.Frame(3 * ms), 0) << "checked";
    EXPECT_GE(paced.UnpacedBeforeASleep(3 * ms, FramePacer::checkFramesAtMost + 1), 0);
    EXPECT_EQ(paced.pacer.PacedRate(), 144);
}

// Once a check found that presenting waits, frames too short for any display (the display stopped waiting:
// a window covered on some systems) start the pace, eight in a row, their own presents preempted or not. A
// frame that follows a present another program held up may start late on a waiting display's refresh, and
// so end soon after: it does not count.
TEST(FramePacerTest, EightFramesInARowTooShortForAnyDisplayStartThePace)
{
    FakeLoop loop(VerticalSync::Accepted);
    WaitingDisplay screen(IntervalOf(144));
    ASSERT_NO_FATAL_FAILURE(Settle(loop, screen, 2 * ms));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(loop.Frame(1 * ms), 0);
    EXPECT_EQ(loop.Frame(1 * ms, 2 * ms), 0) << "a frame as long as a display's";
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(loop.Frame(1 * ms, 600 * us), 0) << "the count starts again after it";
    EXPECT_EQ(loop.Frame(1 * ms, 600 * us, true), 0) << "the seventh, preempted";
    EXPECT_EQ(loop.Frame(1 * ms), 0) << "after it: not counted";
    EXPECT_EQ(loop.Frame(1 * ms), display - 1 * ms - swapAtOnce) << "the eighth: held to the pace";
    EXPECT_EQ(loop.pacer.PacedRate(), 60);
    EXPECT_EQ(loop.Frame(3 * ms), display - 3 * ms - swapAtOnce) << "held to one interval after the last end";
    EXPECT_EQ(loop.Frame(20 * ms), 0) << "a late frame is not made later";
    EXPECT_EQ(loop.Frame(3 * ms), display - 3 * ms - swapAtOnce) << "pacing goes on from it";
}

// While paced, every few seconds the pacer checks: if presenting waits again (the window came out from
// under another) pacing stops; if not, it goes on; a check that cannot tell goes on pacing, and one stall
// decides nothing.
TEST(FramePacerTest, PacingChecksNowAndThenWhetherPresentingWaitsAgain)
{
    enum class Then
    {
        Copies,       // presents take 1.2 ms, waiting for nothing
        Waits,        // a 60 Hz display
        Preempted,    // the display waits, every present preempted
        StallThenCopy // one present of ten seconds, then copies again
    };
    const struct
    {
        const char* what;
        Then then;
        bool paced; // after the check
    } cases[] = {
        {"still copies", Then::Copies, true},
        {"the display waits again", Then::Waits, false},
        {"every present preempted: undecided", Then::Preempted, true},
        {"one stall", Then::StallThenCopy, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        FakeLoop loop(VerticalSync::Accepted);
        ASSERT_GE(loop.UnpacedBeforeASleep(3 * ms, FramePacer::checkFramesAtMost + 1, 1200 * us), 0);
        for (int i = 1; i < FramePacer::framesBetweenChecks; ++i)
            ASSERT_GT(loop.Frame(3 * ms, 1200 * us), 0) << i;
        WaitingDisplay screen(IntervalOf(60));
        for (int i = 0; i < FramePacer::checkFramesAtMost; ++i)
        {
            if (c.then == Then::Copies || (c.then == Then::StallThenCopy && i != 3))
                loop.Frame(3 * ms, 1200 * us);
            else if (c.then == Then::StallThenCopy)
                loop.Frame(3 * ms, 10000 * ms);
            else
                loop.FrameOn(screen, 3 * ms, c.then == Then::Preempted);
        }
        const int before = loop.pacedSleeps;
        if (c.paced)
        {
            EXPECT_GT(loop.pacer.PacedRate(), 0);
            for (int i = 0; i < 10; ++i)
                EXPECT_GT(loop.Frame(3 * ms, 1200 * us), 0) << "paced on";
        }
        else
        {
            EXPECT_EQ(loop.pacer.PacedRate(), 0) << "unpaced";
            for (int i = 0; i < 1000; ++i)
                loop.FrameOn(screen, 3 * ms);
            EXPECT_EQ(loop.pacedSleeps, before) << "and left so";
        }
    }
}

// On a crowded machine a copy that others lengthened can look like a display that waits. A wait found once is
// looked at again a few seconds later; found twice in a row, the checks come far apart.
TEST(FramePacerTest, AWaitFoundOnceIsLookedAtAgainSoon)
{
    FakeLoop loop(VerticalSync::Accepted, 0);
    WaitingDisplay screen(IntervalOf(144));
    // The frames at which checks held a frame back.
    std::vector<int> held;
    for (int i = 0; i < FramePacer::framesBetweenUnpacedChecks; ++i)
    {
        const int probes = loop.probes;
        loop.FrameOn(screen, 2 * ms);
        if (loop.probes > probes)
            held.push_back(i);
    }
    ASSERT_FALSE(held.empty());
    std::vector<int> checksFrom{held.front()};
    for (size_t i = 1; i < held.size(); ++i)
        if (held[i] - held[i - 1] > FramePacer::checkFramesAtMost)
            checksFrom.push_back(held[i]);
    ASSERT_EQ(checksFrom.size(), 2u) << "the first check, and one more";
    EXPECT_LT(checksFrom[1] - held.front(), FramePacer::framesBetweenChecks + FramePacer::checkFramesAtMost);
    EXPECT_EQ(loop.paced, 0);
}

// A machine so busy that the loop's thread wakes late after two refreshes in three, and frames run long and
// vary: once the display waits again (the window uncovered), the checks find it all the same.
TEST(FramePacerTest, ABusyMachineFindsADisplayThatWaitsAgainWithinAFewChecks)
{
    FakeLoop loop(VerticalSync::Accepted, 0);
    ASSERT_GE(loop.UnpacedBeforeASleep(2 * ms, FramePacer::checkFramesAtMost + 1, 1200 * us), 0)
        << "covered: presenting copies";
    WaitingDisplay screen(IntervalOf(60));
    Jitter jitter(11);
    int frames = 0;
    while (frames < 3 * (FramePacer::framesBetweenChecks + FramePacer::checkFramesAtMost) && loop.pacer.PacedRate() > 0)
    {
        // Long frames, and presents that wake late after the refresh two times in three.
        loop.FrameOn(screen, jitter.Between(5 * ms, 40 * ms), false, jitter.OneIn(3) ? 0 : jitter.Between(0, 3 * ms));
        ++frames;
    }
    EXPECT_EQ(loop.pacer.PacedRate(), 0) << "after " << frames << " frames";
}

// Nothing of a minimised or hidden window is seen, and drivers present it without waiting: it is paced
// at once, whatever the driver said of vertical sync; once shown again, a check looks afresh.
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
            EXPECT_EQ(loop.Frame(2 * ms, c.pace - 2 * ms), 0) << "shown: not paced while checked";
            EXPECT_EQ(loop.pacer.PacedRate(), 0);
            EXPECT_GE(loop.UnpacedBeforeASleep(3 * ms, FramePacer::checkFramesAtMost + 1), 0) << "checked afresh";
            EXPECT_EQ(loop.pacer.PacedRate(), int(1000000000 / c.pace));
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
