#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Only a regular file becomes the log. A link is not followed, so its target keeps its content; a FIFO
// is not written even while a reader waits on it (without one, opening it used to block the start).
TEST_F(TraceSystemTest, OnlyARegularFileIsWrittenAsTheLog)
{
    namespace fs = std::filesystem;
    const std::string saved = EngineCore::GetInstance().dataFolder;
    Testing::TempFolder folder;
    EngineCore::GetInstance().dataFolder = folder.path + "/";
    const std::string log = folder.path + "/Trace.log";
    const std::string target = folder.Write("Target.txt", "keep me");
    const std::string init = "Trace System: Initalized sucessfully.\n";
    const std::string refused = "[TraceSystem] \"" + log + "\" is not a regular file; it is left alone.\n";

    fs::create_symlink(target, log);
    testing::internal::CaptureStderr();
    trace->Initialize();
    Trace(3) << "after\n";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), init + refused + "after\n");
    EXPECT_EQ(Testing::ReadFile(target), "keep me");
    EXPECT_TRUE(fs::is_symlink(log));
    fs::remove(log);

    ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
    int reader = ::open(log.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    testing::internal::CaptureStderr();
    trace->Initialize();
    Trace(3) << "after\n";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), init + refused + "after\n");
    char byte = 0;
    EXPECT_LE(::read(reader, &byte, 1), 0) << "nothing reached the FIFO";
    ::close(reader);
    fs::remove(log);

    // A regular file is emptied and written.
    folder.Write("Trace.log", "an older run\n");
    testing::internal::CaptureStderr();
    trace->Initialize();
    Trace(3) << "after\n";
    testing::internal::GetCapturedStderr();
    trace->Exit();
    EXPECT_EQ(Testing::ReadFile(log), init + "after\n");
    EngineCore::GetInstance().dataFolder = saved;
}

// The log starts as a new file in the earlier one's place: another name of that file (a hard link, as
// snapshot backups make) keeps what the earlier run wrote.
TEST_F(TraceSystemTest, AHardLinkToTheEarlierLogKeepsItsContents)
{
    const std::string saved = EngineCore::GetInstance().dataFolder;
    Testing::TempFolder folder;
    EngineCore::GetInstance().dataFolder = folder.path + "/";
    const std::string log = folder.Write("Trace.log", "an older run\n");
    const std::string backup = folder.path + "/Trace.backup.log";
    ASSERT_EQ(::link(log.c_str(), backup.c_str()), 0);

    testing::internal::CaptureStderr();
    trace->Initialize();
    Trace(3) << "after\n";
    testing::internal::GetCapturedStderr();
    trace->Exit();
    EngineCore::GetInstance().dataFolder = saved;
    EXPECT_EQ(Testing::ReadFile(backup), "an older run\n");
    EXPECT_EQ(Testing::ReadFile(log), "Trace System: Initalized sucessfully.\nafter\n");
}

// Something logged every frame must not fill the disk: the file stops at its cap with one last line
// saying so, whole lines or not, while the error stream still gets everything. The next run starts afresh.
TEST_F(TraceSystemTest, TheLogStopsAtItsCapWithOneLastLine)
{
    const std::string saved = EngineCore::GetInstance().dataFolder;
    Testing::TempFolder folder;
    EngineCore::GetInstance().dataFolder = folder.path + "/";
    trace->maxLogBytes = 4096;
    const std::string last = "[TraceSystem] The log reached 4096 bytes; nothing more is written to this file.\n";
    for (const std::string& ending : {std::string("\n"), std::string(" ")})
    {
        testing::internal::CaptureStderr();
        trace->Initialize();
        for (int i = 0; i < 1000; ++i)
            Trace(3) << "[HudPanel] Frame " << i << ending;
        const std::string console = testing::internal::GetCapturedStderr();
        const std::string log = LogText();
        EXPECT_LE(log.size(), size_t(4096)) << ending.size();
        EXPECT_GE(log.size(), size_t(4096 - 64)) << "filled up to the cap";
        const size_t at = log.find(last);
        ASSERT_NE(at, std::string::npos) << log.substr(log.size() - 200);
        EXPECT_EQ(at + last.size(), log.size()) << "the last line is the last thing in the file";
        EXPECT_EQ(log[at - 1], '\n') << "on a line of its own";
        // What came before is the run's log as it was written, cut between pieces (a line break added
        // where the cut fell inside a line).
        const size_t before = ending == "\n" ? at : at - 1;
        EXPECT_EQ(console.compare(0, before, log, 0, before), 0) << ending.size();
        EXPECT_NE(console.find("Frame 999" + ending), std::string::npos);
        EXPECT_EQ(console.find(last), std::string::npos) << "the error stream was not cut";
    }
    trace->Exit();
    EngineCore::GetInstance().dataFolder = saved;
}

TEST(TraceStandIn, WorksWithoutATraceSystem)
{
    ASSERT_EQ(EngineCore::GetInstance().GetSystem<TraceSystem>(), nullptr);
    testing::internal::CaptureStderr();
    Trace(3) << "no system " << 'c' << size_t(5) << "\n";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "no system c5\n");
}
