#include <string>

#include <gtest/gtest.h>

#include "engine/EngineCore.h"
#include "engine/Stream.h"
#include "engine/TraceSystem.h"
#include "tests/support/TempFolder.h"

using namespace R37;
using R37::Testing::ReadFile;

namespace
{
// A TraceSystem in the engine's list, so Trace() reaches it and it writes Trace.log.
class TraceSystemTest : public testing::Test
{
protected:
    void SetUp() override { trace = EngineCore::GetInstance().AddSystem<TraceSystem>(); }
    void TearDown() override { EngineCore::GetInstance().Exit(); }
    std::string LogText() { return ReadFile(EngineCore::GetInstance().dataFolder + "Trace.log"); }

    void WriteOneOfEachLevel()
    {
        Trace(1) << "info " << 1 << "\n";
        Trace(2) << "warning " << uint64_t(2) << "\n";
        Trace(3) << "error " << -3 << "\n";
    }
    TraceSystem* trace = nullptr;
};
}

TEST_F(TraceSystemTest, ThresholdDecidesWhatIsWritten)
{
    struct Case
    {
        int threshold;
        std::string expected;
    };
    const std::string init = "Trace System: Initalized sucessfully.\n";
    const Case cases[] = {
        {1, init + "info 1\nwarning 2\nerror -3\n"},
        {2, init + "warning 2\nerror -3\n"},
        {3, init + "error -3\n"},
        {4, ""},
    };
    for (const Case& c : cases)
    {
        trace->threshold = static_cast<TraceLevel>(c.threshold);
        testing::internal::CaptureStderr();
        trace->Initialize(); // truncates: one log per run
        WriteOneOfEachLevel();
        std::string console = testing::internal::GetCapturedStderr();
        EXPECT_EQ(LogText(), c.expected) << "threshold " << c.threshold;
        EXPECT_EQ(console, c.expected) << "no colour codes on a pipe";
    }
}

TEST_F(TraceSystemTest, LevelIsInheritedAndInitializeLeavesItAtThree)
{
    trace->threshold = TraceWarning;
    testing::internal::CaptureStderr();
    trace->Initialize();
    EXPECT_EQ(trace->level, 3);
    Trace(1) << "hidden ";
    Trace() << "still hidden ";
    Trace(2) << "shown ";
    Trace() << "inherited\n";
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(LogText(), "Trace System: Initalized sucessfully.\nshown inherited\n");
}

TEST_F(TraceSystemTest, ErrorLevelIsReadAsANumberOnly)
{
    Stream config;
    config.Write("Error Level", 2.9f);
    EXPECT_TRUE(config.Read("Error Level", trace->threshold));
    EXPECT_EQ(trace->threshold, 2);
    config.Write("Error Level", true);
    testing::internal::CaptureStderr();
    trace->Read(config);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(trace->threshold, 2);
}

TEST_F(TraceSystemTest, UnwritableFolderStillWritesTheConsole)
{
    std::string saved = EngineCore::GetInstance().dataFolder;
    EngineCore::GetInstance().dataFolder = "/nonexistent/folder/";
    testing::internal::CaptureStderr();
    trace->Initialize();
    Trace(3) << "still here\n";
    std::string console = testing::internal::GetCapturedStderr();
    EngineCore::GetInstance().dataFolder = saved;
    EXPECT_EQ(console, "Trace System: Initalized sucessfully.\nstill here\n");
}

TEST(TraceStandIn, WorksWithoutATraceSystem)
{
    ASSERT_EQ(EngineCore::GetInstance().GetSystem<TraceSystem>(), nullptr);
    testing::internal::CaptureStderr();
    Trace(3) << "no system " << 'c' << size_t(5) << "\n";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "no system c5\n");
}
