// What one check's frames say of the display: the shortest frame and present of the frames held back and of
// those not, side by side.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/PresentCheck.h"

using R37::PresentCheck;
using R37::PresentWait;
using Evidence = R37::PresentCheck::Evidence;

namespace
{
constexpr int64_t us = 1000;
constexpr int64_t ms = 1000000;
constexpr int64_t hold = PresentCheck::probeHold;

// A frame as the pacer gives it: its whole time, its present, whether it was held back.
struct Frame
{
    int64_t frame;
    int64_t present;
    bool heldBack;
    bool preempted = false;
    bool afterAHeldPresent = true;
};

// The frames given over again while each kind stays within `each` (the list holds as many of each kind).
Evidence Check(const std::vector<Frame>& frames, int each, int atLeast = PresentCheck::framesOfEachKind)
{
    int heldBack = 0;
    for (const Frame& f : frames)
        heldBack += f.heldBack ? 1 : 0;
    PresentCheck check;
    for (int added = 0; added + heldBack <= each; added += heldBack)
        for (const Frame& f : frames)
            check.Add(f.frame, PresentWait{f.present, f.preempted}, f.heldBack, f.afterAHeldPresent);
    return check.Found(atLeast);
}
}

TEST(PresentCheckTest, TheShortestFramesAndPresentsOfEachKindTellTheDisplay)
{
    const int64_t at144 = 1000000000 / 144;
    const struct
    {
        const char* what;
        std::vector<Frame> frames; // repeated until each kind has enough
        Evidence found;
    } cases[] = {
        {"a copy of 1.2 ms: the frame the hold longer, the present the same",
         {{3200 * us, 1200 * us, false}, {3200 * us + hold, 1200 * us, true}}, Evidence::DidNotWait},
        {"a 144 Hz display: the same frame, the present the hold shorter",
         {{at144, at144 - 2 * ms, false}, {at144, at144 - 2 * ms - hold, true}}, Evidence::Waited},
        {"its frames nearly fill the refresh: held back, each misses one",
         {{at144, 200 * us, false}, {2 * at144, at144 - hold + 200 * us, true}}, Evidence::Waited},
        {"a copy others lengthened now and then: the shortest of each kind are its own",
         {{3200 * us, 1200 * us, false}, {9 * ms, 7 * ms, false}, {3200 * us + hold, 1200 * us, true},
          {12 * ms, 10 * ms, true}},
         Evidence::DidNotWait},
        {"presents another program held up are not compared",
         {{3200 * us, 1200 * us, false, true}, {3200 * us + hold, 1200 * us, true, true}}, Evidence::None},
        {"nor frames started after a queue with room returned at once",
         {{3200 * us, 1200 * us, false, false, false}, {3200 * us + hold, 1200 * us, true, false, false}},
         Evidence::None},
        {"no present ever held the thread: a driver that never waits",
         {{3200 * us, 20 * us, false}, {3200 * us + hold, 20 * us, true}}, Evidence::DidNotWait},
        {"work that varied by about the hold: the frames a little apart, the presents too",
         {{3200 * us, 1200 * us, false}, {3500 * us, 700 * us, true}}, Evidence::None},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Check(c.frames, PresentCheck::framesOfEachKind), c.found);
        EXPECT_EQ(Check(c.frames, PresentCheck::framesOfEachKind - 1), Evidence::None) << "too few of each kind";
        const bool neverHeld = c.frames.front().present < PresentCheck::heldTheThread;
        EXPECT_EQ(Check(c.frames, PresentCheck::framesOfEachKindAtLeast, PresentCheck::framesOfEachKindAtLeast),
                  neverHeld ? Evidence::None : c.found)
            << "a check that ran out of frames settles for fewer, but for presents that never held the thread";
    }
}
