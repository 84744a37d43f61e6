// Achievements: reached when every named event is in the event memory, logged once and dropped.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/EngineCore.h"
#include "engine/EventSystem.h"
#include "engine/GenericEvent.h"
#include "gameplay/AchievementSystem.h"
#include "gameplay/SaveSystem.h"
#include "tests/gameplay/InventoryTesting.h"
#include "tests/support/ImGuiCapture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"

using namespace R37;
using R37::Testing::CaptureImGuiText;
using R37::Testing::LogCapture;
using R37::Testing::ReadBlock;
using R37::Testing::TempFolder;

namespace
{
// Each test starts from the engine singleton holding an EventSystem, a SaveSystem that is switched
// off, and an AchievementSystem loaded with six achievements; the tests then drive the event
// memory and the achievement list by hand.
class AchievementSystemTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EngineCore& engine = EngineCore::GetInstance();
        previousFolder = engine.dataFolder;
        // The engine is a process-wide singleton, so its data folder is pointed into the temporary
        // folder here and put back in TearDown.
        engine.dataFolder = folder.path + "/";
        engine.AddSystem<EventSystem>();
        saves = engine.AddSystem<SaveSystem>();
        saves->enabled = false; // records nothing, loads and saves nothing; the memory is set by hand
        achievements = engine.AddSystem<AchievementSystem>();
        // FirstSteps and Explorer share one event, to show list order; Gatherer needs two events;
        // Echo names one event twice; WrongCase differs from LeftHome only in letter case; Paused
        // uses the event that the second test bans.
        ReadBlock(*achievements, R"({"Achievements": [
            {"Steam API Name": "FirstSteps", "Game Event": ["LeftHome"]},
            {"Steam API Name": "Gatherer", "Game Event": ["LeftHome", "FoundBerries"]},
            {"Steam API Name": "Explorer", "Game Event": ["LeftHome"]},
            {"Steam API Name": "Echo", "Game Event": ["Bell", "Bell"]},
            {"Steam API Name": "WrongCase", "Game Event": ["lefthome"]},
            {"Steam API Name": "Paused", "Game Event": ["Pause"]}]})");
    }
    void TearDown() override
    {
        // Every change SetUp made to the singleton is undone here, so the next test does not see
        // this test's systems or folder.
        EngineCore::GetInstance().Exit();
        EngineCore::GetInstance().dataFolder = previousFolder;
    }

    // Reached achievements are taken out of the list, so the names left, in list order, show which
    // ones have not been reached yet.
    std::vector<std::string> Remaining() const
    {
        std::vector<std::string> names;
        for (const AchievementSystem::Achievement& achievement : achievements->achievements)
            names.push_back(achievement.name);
        return names;
    }

    TempFolder folder;
    std::string previousFolder;
    SaveSystem* saves = nullptr;
    AchievementSystem* achievements = nullptr;
};
}

// Each step replaces the save's event memory, runs one Update and checks both the log text and the
// names left. The second step has memory {LeftHome, Bell}, which completes FirstSteps, Explorer
// and Echo. Echo needs Bell only once because the memory is a set. WrongCase stays because
// "lefthome" is not in the set.
TEST_F(AchievementSystemTest, ReachedOnceAllEventsHappenedLoggedInListOrderThenDropped)
{
    struct Step
    {
        std::set<std::string> memory;
        // When this is set, the save is cleared before the step's memory is put in place.
        bool clearFirst;
        const char* logged;
        std::vector<std::string> remaining;
    };
    const Step steps[] = {
        {{}, false, "", {"FirstSteps", "Gatherer", "Explorer", "Echo", "WrongCase", "Paused"}},
        // Two completed by the same event in one frame, in list order; a name listed twice needs it once.
        {{"LeftHome", "Bell"}, false,
         "[AchievementSystem] achievement Triggered: FirstSteps\n"
         "[AchievementSystem] achievement Triggered: Explorer\n"
         "[AchievementSystem] achievement Triggered: Echo\n",
         {"Gatherer", "WrongCase", "Paused"}},
        // Reached at most once a run, even after a clear of the save.
        {{"LeftHome", "FoundBerries"}, true, "[AchievementSystem] achievement Triggered: Gatherer\n",
         {"WrongCase", "Paused"}},
    };
    // In the third step FirstSteps and Explorer are not logged again even though LeftHome is back,
    // because they were already dropped from the list.
    for (const Step& step : steps)
    {
        if (step.clearFirst)
            saves->ClearSave();
        // This is assigned after ClearSave so that the clear cannot wipe the step's memory.
        saves->occurredEvents = step.memory;
        // The capture is made anew for each step, so its text holds only the lines from this
        // step's Update.
        LogCapture log(TraceInformation);
        achievements->Update(0.0f);
        EXPECT_EQ(log.Text(), step.logged);
        EXPECT_EQ(Remaining(), step.remaining);
    }
}

// Pause is sent while it is banned, so it never reaches the memory and Paused stays in the list.
// An achievement with no events at all is reached on the first Update.
TEST_F(AchievementSystemTest, BannedEventsNeverReachAnAchievementAndNoEventsReachAtOnce)
{
    ReadBlock(*saves, R"({"Banned Events": ["Pause"]})");
    // The save is switched on and initialized here so that it handles the Pause event sent next.
    saves->enabled = true;
    saves->Initialize();
    GenericEvent pause("Pause");
    EngineCore::GetInstance().GetSystem<EventSystem>()->Send(&pause);
    // This read adds to the six achievements from SetUp. Anything has no "Game Event" key, so its
    // event list is empty.
    ReadBlock(*achievements, R"({"Achievements": [{"Steam API Name": "Anything"}]})");

    LogCapture log(TraceInformation);
    achievements->Update(0.0f);
    EXPECT_EQ(log.Text(), "[AchievementSystem] achievement Triggered: Anything\n");
    EXPECT_EQ(Remaining(), (std::vector<std::string>{"FirstSteps", "Gatherer", "Explorer", "Echo", "WrongCase",
                                                    "Paused"}));

    // The log line is written only when level 1 passes the configured threshold.
    LogCapture quiet(TraceError);
    // LeftHome still completes FirstSteps and Explorer and drops them from the list, even though
    // nothing is logged at this threshold.
    saves->occurredEvents.insert("LeftHome");
    achievements->Update(0.0f);
    EXPECT_EQ(quiet.Text(), "");
    EXPECT_EQ(Remaining(), (std::vector<std::string>{"Gatherer", "Echo", "WrongCase", "Paused"}));
}

// When "Game Event" is a string instead of an array, a warning is logged and the achievement is
// still added, with no events.
TEST_F(AchievementSystemTest, AWrongTypeIsLoggedAndTheInspectorListsWhatIsLeft)
{
    LogCapture log(TraceWarning);
    ReadBlock(*achievements, R"({"Achievements": [{"Steam API Name": "Odd", "Game Event": "LeftHome"}]})");
    EXPECT_NE(log.Text().find("[Stream] Failed to read in variable \"Game Event\""), std::string::npos);
    // The count is the six achievements from SetUp plus Odd.
    ASSERT_EQ(achievements->achievements.size(), 7u);
    EXPECT_TRUE(achievements->achievements.back().gameEvents.empty());

    // The inspector numbers its entries from 1, so the seventh entry is the one added by this
    // test.
    std::string text = CaptureImGuiText([&] { achievements->DrawImGui(); });
    EXPECT_NE(text.find("achievements:"), std::string::npos) << text;
    EXPECT_NE(text.find(" 1. FirstSteps"), std::string::npos) << text;
    EXPECT_NE(text.find(" 7. Odd"), std::string::npos) << text;
}
