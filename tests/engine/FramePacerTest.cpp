// The frame loop's pace and its log, on a clock the test moves.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/FrameLog.h"
#include "tests/support/LogCapture.h"

using namespace R37;
using R37::Testing::LogCapture;

namespace
{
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
