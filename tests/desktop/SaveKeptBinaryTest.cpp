// The real game binary never drops what a player saved: a start-up file it cannot read stops it before
// it plays, and it leaves both saves as they were; a start-up file that declares no item types plays, and
// its exit writes the satchel back as it was read, so the next start with the game's own file has it; a
// second game started on the same folder while the first writes its save leaves that write alone.
#include <csignal>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/RegularFile.h"
#include "tests/support/GameDriver.h"

using nlohmann::json;
using R37::Testing::GameProcess;
using R37::Testing::ReadFile;
using R37::Testing::TempFolder;

namespace
{
const std::string kSaves = "Mirrel-TheHillGleaner/";
const std::string kGameSave = R"({"Inventory": [{"Name": "WOOD", "Count": 7}, {"Name": "BERRY", "Count": 2}],
 "Events": ["ElderTimberDelivered"], "Player Position": [3.5, -2.5]})";
const std::string kSettingsSave = R"({"Master": 20, "SFX": 20, "Ambience": 20, "Vibration": false})";

// The game with both saves in its user folder, run until its window shows (when it can start), stopped
// with a termination request, and its exit status.
int RunOnce(GameProcess& game, bool starts)
{
    if (!game.Start())
        return -1;
    if (starts)
    {
        EXPECT_TRUE(game.WaitForWindow()) << "the game shows its window";
        game.Signal(SIGTERM);
    }
    return game.WaitForExit();
}
}

TEST(SaveKeptBinary, AStartupFileThatCannotBeReadLeavesTheSavesAsTheyWere)
{
    const std::string why = R37::Testing::WhyNoDesktop(true);
    if (!why.empty())
        GTEST_SKIP() << why;

    const struct
    {
        const char* label;
        std::string text;
        bool oversized; // made larger than a data file may be, sparse
    } cases[] = {
        {"does not parse", "{\"Systems\": [", false},
        {"over its size limit", "", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        TempFolder working;
        const std::string startup = working.Write("Data/EngineStartup.json", c.text);
        if (c.oversized)
        {
            ASSERT_EQ(::truncate(startup.c_str(), off_t(R37::Platform::kMaxDataFileBytes) + 1), 0);
        }
        GameProcess game(working.path);
        game.user.Write(kSaves + "GameSave.json", kGameSave);
        game.user.Write(kSaves + "SettingsSave.json", kSettingsSave);

        EXPECT_EQ(RunOnce(game, false), 1) << "nothing to play is a failure";
        EXPECT_THAT(game.Errors(), testing::HasSubstr("[SceneSystem] No starting scene"));
        EXPECT_EQ(ReadFile(game.SaveFolder() + "GameSave.json"), kGameSave);
        EXPECT_EQ(ReadFile(game.SaveFolder() + "SettingsSave.json"), kSettingsSave);
    }
}

TEST(SaveKeptBinary, ItemsOfTypesTheStartupFileLacksComeBackWithTheRightOne)
{
    const std::string why = R37::Testing::WhyNoDesktop(true);
    if (!why.empty())
        GTEST_SKIP() << why;

    TempFolder working;
    std::filesystem::copy(R37::Testing::GameFolder(), working.path, std::filesystem::copy_options::recursive);
    const std::string ownStartup = ReadFile(working.path + "/Data/EngineStartup.json");
    json startup = json::parse(ownStartup);
    bool found = false;
    for (json& system : startup["Systems"])
        if (system["System Name"] == "ResourceInventorySystem")
            found = system.erase("Item Types") == 1;
    ASSERT_TRUE(found) << "the game's start-up file declares its item types";
    working.Write("Data/EngineStartup.json", startup.dump(2));

    GameProcess game(working.path);
    game.user.Write(kSaves + "GameSave.json", kGameSave);
    ASSERT_EQ(RunOnce(game, true), 0);
    const json kept = json::parse(ReadFile(game.SaveFolder() + "GameSave.json"));
    EXPECT_EQ(kept.value("Inventory", json()),
              json::parse(R"([{"Name": "WOOD", "Count": 7}, {"Name": "BERRY", "Count": 2}])"))
        << "kept as they were read";
    EXPECT_EQ(kept.value("Events", json()), json::parse(R"(["ElderTimberDelivered"])"));

    // The game's own start-up file again, with the save the last run wrote: the inventory holds the
    // items, written in its order.
    working.Write("Data/EngineStartup.json", ownStartup);
    GameProcess next(working.path);
    next.user.Write(kSaves + "GameSave.json", ReadFile(game.SaveFolder() + "GameSave.json"));
    ASSERT_EQ(RunOnce(next, true), 0);
    const json back = json::parse(ReadFile(next.SaveFolder() + "GameSave.json"));
    EXPECT_EQ(back.value("Inventory", json()),
              json::parse(R"([{"Name": "WOOD", "Count": 7}, {"Name": "STONE", "Count": 0}, {"Name": "BERRY", "Count": 2},
                              {"Name": "HAMMER", "Count": 0}, {"Name": "MUSHROOM", "Count": 0}])"));
    const std::string errors = game.Errors() + next.Errors();
    EXPECT_THAT(errors, testing::Not(testing::HasSubstr("Sanitizer")));
    EXPECT_THAT(errors, testing::Not(testing::HasSubstr("runtime error")));
}

// A second start on the same folder while the first game writes its save (held just before its rename,
// as a slow disk would hold it) removes what a crash left but not the running game's temporary, and the
// first game's save lands. For each way the game makes its temporary: unnamed and then named, named at
// once where the file system refuses unnamed files, and named with the name taken by a cleanup in the
// instant before its lock.
TEST(SaveKeptBinary, ASecondStartLeavesARunningGamesSaveWriteAlone)
{
    const std::string why = R37::Testing::WhyNoDesktop(true);
    if (!why.empty())
        GTEST_SKIP() << why;

    const struct
    {
        const char* label;
        const char* refuseUnnamed;  // variables of the preloaded library; null leaves one unset
        const char* takeBeforeLock;
    } cases[] = {
        {"an unnamed temporary", nullptr, nullptr},
        {"a named temporary", "1", nullptr},
        {"a named temporary taken before its lock", "1", "1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        TempFolder hold;
        GameProcess first;
        first.user.Write(kSaves + "GameSave.json", kGameSave);
        first.Preload(R37_SAVE_WRITE_HOLD);
        first.SetEnvironment("R37_HOLD_SAVE_RENAME", hold.path.c_str());
        first.SetEnvironment("R37_REFUSE_UNNAMED_FILES", c.refuseUnnamed);
        first.SetEnvironment("R37_TAKE_SAVE_BEFORE_LOCK", c.takeBeforeLock);
        ASSERT_TRUE(first.Start());
        ASSERT_TRUE(first.WaitForWindow()) << "the game shows its window";
        first.Signal(SIGTERM);
        ASSERT_TRUE(first.WaitUntil([&] { return std::filesystem::exists(hold.path + "/held"); }, 120))
            << "the game writes its save as it stops";
        const std::string temporary = ReadFile(hold.path + "/held");
        struct stat written = {};
        ASSERT_EQ(::stat(temporary.c_str(), &written), 0) << temporary;
        const std::string text = ReadFile(temporary);

        const std::string stale = first.user.Write(kSaves + "GameSave.json.tmp-Crash1", "{\"cut");
        GameProcess second;
        second.SetEnvironment("XDG_DATA_HOME", first.user.path.c_str());
        ASSERT_TRUE(second.Start());
        EXPECT_TRUE(second.WaitForWindow()) << "the second game shows its window";
        second.Signal(SIGTERM);
        EXPECT_EQ(second.WaitForExit(), 0);
        EXPECT_FALSE(std::filesystem::exists(stale)) << "the second start removed what a crash left";
        EXPECT_TRUE(std::filesystem::exists(temporary)) << "and left the running game's temporary";

        hold.Write("go", "");
        EXPECT_EQ(first.WaitForExit(), 0);
        struct stat saved = {};
        ASSERT_EQ(::stat((first.SaveFolder() + "GameSave.json").c_str(), &saved), 0);
        EXPECT_EQ(saved.st_ino, written.st_ino) << "the first game's save landed, after the second's";
        EXPECT_EQ(ReadFile(first.SaveFolder() + "GameSave.json"), text);
        EXPECT_THAT(first.Errors(), testing::Not(testing::HasSubstr("Failed to write")));
        const std::string errors = first.Errors() + second.Errors();
        EXPECT_THAT(errors, testing::Not(testing::HasSubstr("Sanitizer")));
        EXPECT_THAT(errors, testing::Not(testing::HasSubstr("runtime error")));
    }
}
