/*
 * Tests the engine's singleton core: the systems it holds, the order of their lifecycle calls, how
 * it finds a system by type, its frame loop and frame timing, the ids and copies of its base
 * class, and how it reads start-up files. Each probe system writes every lifecycle call and its
 * own destruction into the shared `calls` list, so a test compares one list of strings against the
 * order it expects. The engine is a single instance shared by all tests, so the fixture clears
 * `calls`, sets `enabled` again and adds First, Second and Third probes in that order, and
 * TearDown calls Exit to empty the engine for the next test. Start-up tests write JSON files into
 * a temporary folder and read them with that folder as the working directory, so that "Data/…"
 * names resolve inside it.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/EngineCore.h"
#include "engine/Stream.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"

using namespace R37;
using R37::Testing::LogCapture;
using R37::Testing::TempFolder;
using R37::Testing::WorkingDirectory;

namespace
{
// Shared by every probe and by the fixture: SetUp clears it, and each Initialize, Update, Render,
// Exit and destructor adds one entry in the order it ran.
std::vector<std::string> calls;

class ProbeSystem : public BaseSystem
{
public:
    explicit ProbeSystem(const std::string& name) : BaseSystem(name) {}
    // Recording destruction lets the lifecycle test show that Exit deletes each system right after
    // its own Exit call, before the next system exits.
    ~ProbeSystem() override { calls.push_back("~" + name); }
    // `reads` counts calls so that a start-up file naming itself can be shown to apply only once;
    // the tests expect a block without "Value" or "Names" to leave those fields as they were.
    void Read(Stream& stream) override
    {
        ++reads;
        stream.Read("Value", value);
        stream.Read("Names", names);
    }
    void Initialize() override { calls.push_back("Initialize " + name); }
    void Update(float) override { calls.push_back("Update " + name); }
    void Render() override { calls.push_back("Render " + name); }
    void Exit() override { calls.push_back("Exit " + name); }

    int value = 0;
    int reads = 0;
    std::vector<std::string> names;
};

class FirstProbe : public ProbeSystem
{
public:
    FirstProbe() : ProbeSystem("FirstProbe") {}
};

class ThirdProbe;

class SecondProbe : public ProbeSystem
{
public:
    SecondProbe() : ProbeSystem("SecondProbe") {}
    void Exit() override;
    // Both start at the opposite of what the lifecycle test expects, so the test passes only if
    // SecondProbe::Exit really ran and set them.
    static bool laterFoundDuringExit;
    static bool earlierFoundDuringExit;
};
bool SecondProbe::laterFoundDuringExit = true;
bool SecondProbe::earlierFoundDuringExit = false;

class ThirdProbe : public ProbeSystem
{
public:
    ThirdProbe() : ProbeSystem("ThirdProbe") {}
};

// Runs while the engine exits its systems in reverse order, so it sees which of the other probes
// are still registered at that moment.
void SecondProbe::Exit()
{
    ProbeSystem::Exit();
    // Created later than this one: already gone.
    laterFoundDuringExit = EngineCore::GetInstance().GetSystem<ThirdProbe>() != nullptr;
    // FirstProbe was added before SecondProbe, so it is exited later and must still be found here.
    earlierFoundDuringExit = EngineCore::GetInstance().GetSystem<FirstProbe>() != nullptr;
}

// Stops the loop after a number of frames, as the window's quit message would.
class StopAfterFrames : public BaseSystem
{
public:
    explicit StopAfterFrames(int frames_) : BaseSystem("StopAfterFrames"), frames(frames_) {}
    // `frames` counts down once per Update and the engine stops at zero, so StopAfterFrames(3)
    // clears the flag during the third frame; it has to start at a positive value to stop the loop
    // at all.
    void Update(float dt) override
    {
        frameTimes.push_back(dt);
        if (--frames == 0)
            EngineCore::GetInstance().enabled = false;
    }
    int frames;
    std::vector<float> frameTimes;
};

class EngineCoreTest : public testing::Test
{
protected:
    // `enabled` is set again because a frame-loop test leaves it cleared. Adding the probes in the
    // order First, Second, Third fixes the order that the lifecycle and look-up tests expect.
    void SetUp() override
    {
        calls.clear();
        EngineCore& engine = EngineCore::GetInstance();
        engine.enabled = true;
        first = engine.AddSystem<FirstProbe>();
        second = engine.AddSystem<SecondProbe>();
        third = engine.AddSystem<ThirdProbe>();
    }
    void TearDown() override
    {
        // Deletes every system that is left, including any a test added, so the next test starts
        // from the three probes alone; the flag is set again for the same reason.
        EngineCore::GetInstance().Exit();
        EngineCore::GetInstance().enabled = true;
    }

    FirstProbe* first = nullptr;
    SecondProbe* second = nullptr;
    ThirdProbe* third = nullptr;
};
}

TEST_F(EngineCoreTest, LifecycleOrderAndDisabledSystems)
{
    EngineCore& engine = EngineCore::GetInstance();
    // A disabled system is skipped by Update and Render but, as the expected list shows, is still
    // initialized, exited and deleted.
    second->enabled = false;
    engine.Initialize();
    engine.Update(0.0f);
    engine.Render();
    engine.Exit();

    // Initialize goes in the order the systems were added, and Exit in reverse; each "~" entry
    // follows its own Exit, so a system is deleted before the next one exits.
    std::vector<std::string> expected = {
        "Initialize FirstProbe", "Initialize SecondProbe", "Initialize ThirdProbe",
        "Update FirstProbe", "Update ThirdProbe", "Render FirstProbe", "Render ThirdProbe",
        "Exit ThirdProbe", "~ThirdProbe", "Exit SecondProbe", "~SecondProbe", "Exit FirstProbe", "~FirstProbe"};
    EXPECT_EQ(calls, expected);
    EXPECT_TRUE(engine.systems.empty());
    EXPECT_FALSE(SecondProbe::laterFoundDuringExit);
    EXPECT_TRUE(SecondProbe::earlierFoundDuringExit);
}

TEST_F(EngineCoreTest, GetSystemFindsTheFirstMatchOfADerivedType)
{
    EngineCore& engine = EngineCore::GetInstance();
    // The look-up walks the list in order and accepts any derived type, so the first probe added
    // wins over the two later ones.
    EXPECT_EQ(engine.GetSystem<ProbeSystem>(), first);
    EXPECT_EQ(engine.GetSystem<ThirdProbe>(), third);
    EXPECT_EQ(engine.GetSystem<StopAfterFrames>(), nullptr);
    // AddSystem sets the owner to the engine itself.
    EXPECT_EQ(first->owner, &engine);
}

TEST_F(EngineCoreTest, AFoundSystemIsForgottenWhenTheListChanges)
{
    EngineCore& engine = EngineCore::GetInstance();
    ASSERT_EQ(engine.GetSystem<ProbeSystem>(), first);
    // Taken out behind the engine's back, as tests do: the next look-up searches again.
    engine.systems.erase(std::find(engine.systems.begin(), engine.systems.end(), first));
    EXPECT_NE(engine.GetSystem<ProbeSystem>(), first);
    EXPECT_EQ(engine.GetSystem<ThirdProbe>(), third);
    engine.systems.insert(engine.systems.begin(), first);
    EXPECT_EQ(engine.GetSystem<ThirdProbe>(), third);
    EXPECT_EQ(engine.GetSystem<StopAfterFrames>(), nullptr);
    // The pointer overload returns the same pointer with its own type, so the test can compare it
    // with what the look-up finds.
    StopAfterFrames* added = engine.AddSystem(new StopAfterFrames(1));
    EXPECT_EQ(engine.GetSystem<StopAfterFrames>(), added) << "a system added later is found";
}

TEST_F(EngineCoreTest, FrameLoopRunsUntilTheRunningFlagClearsThenExitRuns)
{
    EngineCore& engine = EngineCore::GetInstance();
    // Added last, so in every frame its Update runs after the probes'; the count of "Render
    // ThirdProbe" shows that the frame which clears the flag still renders.
    StopAfterFrames* stopper = engine.AddSystem(new StopAfterFrames(3));
    int64_t now = 0;
    // Each reading of the clock is 250000000 ns later. The test expects 0 for the first frame and
    // 0.25 s for the second.
    FrameTimer timer([&now] { return now += 250000000; }); // every reading a quarter second later
    engine.RunFrameLoop(timer);

    ASSERT_EQ(stopper->frameTimes.size(), 3u);
    EXPECT_EQ(stopper->frameTimes[0], 0.0f);
    EXPECT_EQ(stopper->frameTimes[1], 0.25f);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Render ThirdProbe"), 3);

    // A cleared flag runs no frame at all.
    calls.clear();
    engine.RunFrameLoop(timer);
    EXPECT_TRUE(calls.empty());
}

// Times are in nanoseconds and the result is in seconds. For example, 1000 to 500001000 gives 0.5.
// Exactly 1000000000 ns is still taken as measured, and 1500000000 is over a second, so it is
// replaced by one sixtieth. A set reset flag gives 0 instead.
TEST(FrameTimerTest, FrameTimeRule)
{
    struct Case
    {
        int64_t start, end;
        bool reset;
        float expected;
    };
    const Case cases[] = {
        {0, 0, false, 0.0f},                          // first frame
        {1000, 1000 + 500000000, false, 0.5f},        // measured half a second
        {0, 1000000000, false, 1.0f},                 // exactly one second passes
        {0, 1500000000, false, 0.016666668f},         // too long: one sixtieth
        {0, 500000000, true, 0.0f},                   // after a move or resize
    };
    for (const Case& c : cases)
    {
        bool reset = c.reset;
        EXPECT_EQ(FrameTimer::FrameTime(c.start, c.end, reset), c.expected) << c.start << " " << c.end;
        // Every case expects the flag to be cleared after the call, so a reset affects only the
        // one frame it was set for.
        EXPECT_FALSE(reset);
    }
}

TEST(FrameTimerTest, ResetOnlyZeroesOneFrame)
{
    int64_t now = 0;
    // Readings go up by 0.1 s. After the marks, the first call with reset set returns 0 and clears
    // the flag, and the next call returns the measured 0.1 s.
    FrameTimer timer([&now] { return now += 100000000; });
    bool reset = false;
    timer.MarkUpdateStart();
    timer.MarkRenderEnd();
    reset = true;
    EXPECT_EQ(timer.NextFrameTime(reset), 0.0f);
    EXPECT_FLOAT_EQ(timer.NextFrameTime(reset), 0.1f);
}

TEST(EngineBaseClassTest, IdentifiersAndCopies)
{
    // Ids come from one counter that increases; building the engine here first keeps its id from
    // falling between a's and b's.
    EngineCore& engine = EngineCore::GetInstance(); // built first, so it takes no id mid-test
    FirstProbe a;
    FirstProbe b;
    EXPECT_EQ(b.id, a.id + 1);

    a.enabled = false;
    a.owner = &engine;
    // A copy takes a new id and copies the name and the enabled flag, but it has no owner.
    FirstProbe copy(a);
    EXPECT_EQ(copy.id, b.id + 1);
    EXPECT_EQ(copy.name, "FirstProbe");
    EXPECT_FALSE(copy.enabled);
    EXPECT_EQ(copy.owner, nullptr);

    uint64_t ownId = b.id;
    // Assignment copies the enabled flag, keeps the target's own id and clears its owner.
    b = a;
    EXPECT_EQ(b.id, ownId);
    EXPECT_EQ(b.owner, nullptr);
    EXPECT_FALSE(b.enabled);
    calls.clear();
}

TEST(EngineCoreConstruction, EngineTakesTheFirstIdAndBuildsItsFolder)
{
    EngineCore& engine = EngineCore::GetInstance();
    // The test entry makes the engine first, as the game's entry does.
    EXPECT_EQ(engine.id, 0u);
    EXPECT_EQ(engine.name, "EngineCore");
    EXPECT_EQ(engine.title, "Mirrel-TheHillGleaner");
    // The test needs XDG_DATA_HOME to be set; the data folder is that path plus the title, and the
    // engine creates it.
    const char* root = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(engine.dataFolder, std::string(root) + "/Mirrel-TheHillGleaner/");
    EXPECT_TRUE(std::filesystem::is_directory(engine.dataFolder));
}

// Start-up files: a main file, further files, a cycle, a broken one and a missing one.
class StartupTest : public EngineCoreTest
{
protected:
    // Writes the main file, then reads it with the temporary folder as the working directory, so
    // the start-up file and every further file resolve under its "Data/".
    void Read(const std::string& mainText)
    {
        folder.Write("Data/EngineStartup.json", mainText);
        WorkingDirectory inFolder(folder.path);
        Stream startup("Data/EngineStartup.json");
        EngineCore::GetInstance().Read(startup);
    }
    TempFolder folder;
};

TEST_F(StartupTest, SystemsBlocksApplyInOrderByExactName)
{
    LogCapture log;
    // Blocks apply in order: the second FirstProbe block changes the value to 2 but leaves the
    // Enabled false set by the first. Names must match exactly, so "secondprobe" matches nothing,
    // and a block without "System Name" is skipped; none of this logs.
    Read(R"({"Systems": [
        {"System Name": "FirstProbe", "Value": 1, "Enabled": false},
        {"System Name": "FirstProbe", "Value": 2},
        {"System Name": "secondprobe", "Value": 9},
        {"Value": 7}
    ]})");
    EXPECT_EQ(first->value, 2);
    EXPECT_FALSE(first->enabled);
    EXPECT_EQ(second->value, 0);
    EXPECT_EQ(log.Text(), "");
}

TEST_F(StartupTest, OtherStartupsDepthFirstStoppingAtTheFirstFailure)
{
    folder.Write("Data/A.json", R"({"Systems": [{"System Name": "SecondProbe", "Value": 1}],
                                   "Other Startups": ["Nested"]})");
    folder.Write("Data/Nested.json", R"({"Systems": [{"System Name": "SecondProbe", "Value": 2},
                                                     {"System Name": "FirstProbe", "Names": ["nested"]}]})");
    folder.Write("Data/C.json", R"({"Systems": [{"System Name": "ThirdProbe", "Value": 3}]})");
    LogCapture log;
    // Order of application: the main file's own blocks (Second 5), then A (Second 1) and at once
    // A's nested file (Second 2, names "nested"), then Missing, which fails to open and ends the
    // list, so C never sets Third.
    Read(R"({"Systems": [{"System Name": "SecondProbe", "Value": 5},
                         {"System Name": "FirstProbe", "Names": ["main"]}],
             "Other Startups": ["A", "Missing", "C"]})");
    EXPECT_EQ(second->value, 2); // nested files apply after the file that lists them
    EXPECT_EQ(first->names, std::vector<std::string>{"nested"});
    EXPECT_EQ(third->value, 0); // after the missing one nothing more of that list is read
    EXPECT_NE(log.Text().find("[Stream] Failed to open \"Data/Missing.json\".\n"), std::string::npos);
    EXPECT_NE(log.Text().find("Failed to open file: \"Missing\""), std::string::npos);
}

TEST_F(StartupTest, BrokenFurtherFileEndsItsListAndACycleIsRefused)
{
    folder.Write("Data/Loop.json", R"({"Systems": [{"System Name": "ThirdProbe", "Value": 4}],
                                      "Other Startups": ["Back"]})");
    folder.Write("Data/Back.json", R"({"Other Startups": ["Loop", "Broken", "Never"]})");
    folder.Write("Data/Broken.json", "// a comment first\n{}");
    folder.Write("Data/Never.json", R"({"Systems": [{"System Name": "FirstProbe", "Value": 8}]})");
    LogCapture log;
    // Loop leads to Back, which names Loop again, and that is refused as already being read.
    // Broken fails to parse because of its leading comment, which ends Back's list, so Never does
    // not set First to 8.
    Read(R"({"Other Startups": ["Loop"]})");
    EXPECT_EQ(third->value, 4);
    EXPECT_EQ(first->value, 0);
    std::string text = log.Text();
    EXPECT_NE(text.find("[EngineCore] Startup file \"Loop\" is already being read; skipped.\n"), std::string::npos);
    EXPECT_NE(text.find("[Stream] Incorrect json format, failed to open \"Data/Broken.json\".\n"),
              std::string::npos);
    EXPECT_NE(text.find("Failed to open file: \"Broken\""), std::string::npos);
}

TEST_F(StartupTest, TheMainFileNamingItselfIsReadOnce)
{
    LogCapture log;
    // The main file counts as "EngineStartup" while it is being read, so naming itself is refused
    // and its block applies only once.
    Read(R"({"Systems": [{"System Name": "FirstProbe", "Names": ["main"]}],
             "Other Startups": ["EngineStartup"]})");
    EXPECT_EQ(first->reads, 1);
    EXPECT_NE(log.Text().find("[EngineCore] Startup file \"EngineStartup\" is already being read; skipped.\n"),
              std::string::npos);
}

TEST_F(StartupTest, OddShapesKeepDefaults)
{
    // A "Systems" value that is not an array is ignored; reading a stream for a file that does not
    // exist also leaves every probe's value and enabled flag unchanged.
    Read(R"({"Systems": "FirstProbe"})");
    EXPECT_EQ(first->value, 0);
    {
        WorkingDirectory inFolder(folder.path);
        Stream missing("Data/NoSuchStartup.json");
        EngineCore::GetInstance().Read(missing);
    }
    EXPECT_EQ(first->value, 0);
    EXPECT_TRUE(first->enabled);
}

// Before the start-up file is read the threshold is its default, so only an error is seen: a start-up file
// that is empty, broken or missing must say so at that level.
TEST_F(StartupTest, AnUnreadableStartupFileIsAnErrorAlwaysShown)
{
    // An empty text, a truncated array and a comment before the JSON each fail to parse. "{}" is
    // valid with no content and logs nothing at error level.
    for (const std::string& text : {std::string(), std::string("{\"Systems\": ["), std::string("// x\n{}")})
    {
        LogCapture log(TraceError);
        Read(text);
        EXPECT_EQ(log.Text(), "[EngineCore] Failed to read the start-up file; every system keeps its defaults.\n")
            << text;
    }
    LogCapture log(TraceError);
    Read("{}");
    EXPECT_EQ(log.Text(), "");
}

TEST_F(StartupTest, FurtherFileNamesOutsideTheDataFolderAreRefused)
{
    folder.Write("Outside.json", R"({"Systems": [{"System Name": "FirstProbe", "Value": 6}]})");
    folder.Write("Data/C.json", R"({"Systems": [{"System Name": "ThirdProbe", "Value": 3}]})");
    LogCapture log(TraceWarning);
    // Unlike a missing or broken file, a refused name does not end the list: one warning is logged
    // for each of the two names, and C is still read.
    Read(R"({"Other Startups": ["../Outside", "/etc/passwd", "C"]})");
    EXPECT_EQ(first->value, 0);
    EXPECT_EQ(third->value, 3) << "a refused name is skipped, the rest of the list is read";
    EXPECT_EQ(log.Text(), "[EngineCore] Refused startup file name outside \"Data/\": \"../Outside\"\n"
                          "[EngineCore] Refused startup file name outside \"Data/\": \"/etc/passwd\"\n");
}
