// Loads that once ran without bound, in the real game binary on a copied game folder: twenty archetype
// files whose two children are each based on the next (a million objects, 1.4 GB, six minutes before a
// termination request was answered), and a scene of a million plain objects (its first frame took 88 s).
// Each scene must be up and running well within the wait's bound, within its memory, and the game must
// end cleanly on a termination request. A load that still takes seconds (a million objects from three
// small files listing one another) ends on a stop request that comes while it runs, and the saves then
// hold what the last complete scene left: nothing new when the first scene never finished.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>

#include <csignal>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/GameDriver.h"
#include "tests/support/XWindow.h"

using R37::Testing::GameProcess;
using R37::Testing::TempFolder;

namespace
{
// The last object of each test scene: its sound emitter says so in the log when it starts, and the
// objects before it in the file have started then too.
const char* const kMarker = R"({"Object Name": "LoadedMarker", "Components": [{"Component Name": "AudioEmitter"}]})";

// The game folder, starting in `scene` and logging everything.
void LayGame(TempFolder& folder, const std::string& scene)
{
    std::filesystem::copy(R37::Testing::GameFolder(), folder.path, std::filesystem::copy_options::recursive);
    std::string startup = R37::Testing::ReadFile(folder.path + "/Data/EngineStartup.json");
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"\"Starting Scene\": \"Splash\"",
                                                                       "\"Starting Scene\": \"" + scene + "\""},
                                   {"\"Error Level\": 2", "\"Error Level\": 1"}})
    {
        const size_t at = startup.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        startup.replace(at, from.size(), to);
    }
    folder.Write("Data/EngineStartup.json", startup);
}

// "Other Scenes" naming `other` `times` times, after a missing file whose line in the log shows that the
// reading has begun, and after `first` when given.
std::string Listing(const std::string& other, int times, const std::string& first = "")
{
    std::string names = R"("Gone")";
    if (!first.empty())
        names += ", \"" + first + "\"";
    for (int i = 0; i < times; ++i)
        names += ", \"" + other + "\"";
    return R"("Other Scenes": [)" + names + "]";
}

// A million objects from three small files, each listing the next a hundred times: the scene `name`
// lists the first, after `first` when given (a scene of its own objects).
void LayDeepScene(TempFolder& folder, const std::string& name, const std::string& first = "")
{
    folder.Write("Data/Scenes/" + name + ".json",
                 "{" + Listing("D0", 100, first) + ", \"Objects\": [" + kMarker + "]}");
    folder.Write("Data/Scenes/D0.json", "{" + Listing("D1", 100) + "}");
    folder.Write("Data/Scenes/D1.json", "{" + Listing("D2", 100) + "}");
    folder.Write("Data/Scenes/D2.json",
                 R"({"Objects": [{"Object Name": "Leaf", "Components": [{"Component Name": "Transform"}]}]})");
}

bool Reading(const GameProcess& game)
{
    return game.Log().find("Failed to open file: \"Gone\"") != std::string::npos;
}

// Both saves of a player, written into the game's user folder before it starts.
const std::string kSaves = "Mirrel-TheHillGleaner/";
const std::string kGameSave = R"({"Inventory": [{"Name": "WOOD", "Count": 7}, {"Name": "BERRY", "Count": 2}],
 "Events": ["ElderTimberDelivered"], "Player Position": [3.5, -2.5]})";
const std::string kSettingsSave = R"({"Master": 20, "SFX": 20, "Ambience": 20, "Vibration": false})";

void ExpectCleanExit(GameProcess& game)
{
    EXPECT_EQ(game.WaitForExit(), 0);
    const std::string errors = game.Errors();
    EXPECT_THAT(errors, testing::Not(testing::HasSubstr("Sanitizer")));
    EXPECT_THAT(errors, testing::Not(testing::HasSubstr("runtime error")));
}

bool Started(const GameProcess& game)
{
    return game.Log().find("game object {LoadedMarker") != std::string::npos;
}

// The largest resident size the game has had so far, in bytes; 0 when it cannot be read.
size_t PeakResidentBytes(const GameProcess& game)
{
    std::string pid;
    if (FILE* pipe = popen(("xdotool getwindowpid " + game.window + " 2>/dev/null").c_str(), "r"))
    {
        char buffer[32] = {};
        if (fgets(buffer, sizeof buffer, pipe))
            pid = buffer;
        pclose(pipe);
    }
    std::ifstream status("/proc/" + std::to_string(std::atoi(pid.c_str())) + "/status");
    for (std::string line; std::getline(status, line);)
    {
        if (line.rfind("VmHWM:", 0) == 0)
        {
            std::istringstream fields(line.substr(6));
            size_t kilobytes = 0;
            fields >> kilobytes;
            return kilobytes * 1024;
        }
    }
    return 0;
}

// Starts the game in the folder, waits until the scene's last object has started, and stops it with a
// termination request; `check` looks at the running game in between, `afterExit` at what it left.
void StartAndStop(TempFolder& folder, const std::function<void(GameProcess&)>& check,
                  const std::function<void(GameProcess&)>& afterExit = {})
{
    GameProcess game(folder.path);
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.WaitForWindow()) << "the game shows its window";
    // A sanitised start on a machine loaded five times over takes tens of seconds; the unbounded loads
    // took many minutes.
    ASSERT_TRUE(game.WaitUntil([&] { return Started(game); }, 120)) << "the scene starts\n" << game.Errors();
    ASSERT_TRUE(game.Running());
    check(game);
    game.Signal(SIGTERM);
    ExpectCleanExit(game);
    if (afterExit)
        afterExit(game);
}
}

TEST(BoundedLoadBinary, TwentyForkingArchetypesStartWithinTheirBoundAndMemory)
{
    const std::string why = R37::Testing::WhyNoDesktop(true);
    if (!why.empty())
        GTEST_SKIP() << why;

    TempFolder folder;
    LayGame(folder, "Forks");
    // About 170 bytes each: a transform, and two children based on the next file. Whole, the first
    // would hold 2^20 - 1 objects.
    for (int i = 0; i < 20; ++i)
    {
        std::string fork = R"({"Object Name": "Fork)" + std::to_string(i) +
                           R"(", "Components": [{"Component Name": "Transform", "Translation": [1, 2]}])";
        if (i + 1 < 20)
            fork += R"(, "Child Objects": [{"Base Archetype": "Fork)" + std::to_string(i + 1) +
                    R"("}, {"Base Archetype": "Fork)" + std::to_string(i + 1) + R"("}])";
        folder.Write("Data/Objects/Fork" + std::to_string(i) + ".json", fork + "}");
    }
    folder.Write("Data/Scenes/Forks.json",
                 std::string(R"({"Other Scenes": ["Meadow"], "Objects": [{"Base Archetype": "Fork0"}, )") + kMarker +
                     "]}");

    StartAndStop(folder, [](GameProcess& game) {
        // This sanitised build of the game peaks near 520 MB in the Meadow alone; the whole tree took
        // 1.4 GB even without the sanitizers.
        const size_t peak = PeakResidentBytes(game);
        EXPECT_GT(peak, 0u) << "the game's peak memory is read";
        EXPECT_LT(peak, size_t(1) << 30);
        EXPECT_THAT(game.Log(), testing::HasSubstr(" objects one request may make; "));
    });
}

TEST(BoundedLoadBinary, AMillionObjectSceneStartsAndStops)
{
    const std::string why = R37::Testing::WhyNoDesktop(true);
    if (!why.empty())
        GTEST_SKIP() << why;

    TempFolder folder;
    LayGame(folder, "Crowd");
    std::string scene = R"({"Objects": [)";
    for (int i = 0; i < 999999; ++i)
        scene += "{}, ";
    folder.Write("Data/Scenes/Crowd.json", scene + kMarker + "]}");

    StartAndStop(folder, [](GameProcess& game) {
        EXPECT_THAT(game.Log(), testing::Not(testing::HasSubstr("objects a scene may hold"))) << "loaded whole";
    });
}

// Thirty thousand scene files, each listing the next, ran the game's stack out while its scene loaded,
// and the session since the last quit was lost with the quit-save. The chain is cut where it lies too
// deep; the game runs the scene and saves as it ends.
TEST(BoundedLoadBinary, AChainOfThirtyThousandSceneFilesIsCutAndTheGameGoesOn)
{
    const std::string why = R37::Testing::WhyNoDesktop(true);
    if (!why.empty())
        GTEST_SKIP() << why;

    TempFolder folder;
    LayGame(folder, "Chain");
    folder.Write("Data/Scenes/Chain.json", std::string(R"({"Other Scenes": ["C1"], "Objects": [)") + kMarker + "]}");
    constexpr int kFiles = 30000;
    for (int i = 1; i < kFiles; ++i)
        folder.Write("Data/Scenes/C" + std::to_string(i) + ".json",
                     i + 1 < kFiles ? R"({"Other Scenes": ["C)" + std::to_string(i + 1) + R"("]})" : "{}");

    StartAndStop(
        folder,
        [](GameProcess& game) {
            EXPECT_THAT(game.Log(), testing::HasSubstr("[DeserializedScene] Scene \"C257\" lies more than 256 "
                                                       "scenes deep in \"Chain\"; it and any other scene that deep "
                                                       "are skipped."));
        },
        [](GameProcess& game) {
            EXPECT_TRUE(std::filesystem::exists(game.SaveFolder() + "GameSave.json")) << "the quit-save is written";
        });
}

// Three files of a few hundred bytes once took the release game a minute of reads before it looked at a
// termination request again. Now the stop ends the load at once, and a game whose first scene never
// finished writes no save, like a start with nothing to play.
TEST(BoundedLoadBinary, AStopWhileTheFirstSceneLoadsEndsTheGameAndLeavesTheSaves)
{
    const std::string why = R37::Testing::WhyNoDesktop(true);
    if (!why.empty())
        GTEST_SKIP() << why;

    for (const bool closeWindow : {false, true})
    {
        SCOPED_TRACE(closeWindow ? "the window closed" : "a termination request");
        TempFolder folder;
        LayGame(folder, "Deep");
        LayDeepScene(folder, "Deep");
        GameProcess game(folder.path);
        game.user.Write(kSaves + "GameSave.json", kGameSave);
        game.user.Write(kSaves + "SettingsSave.json", kSettingsSave);
        ASSERT_TRUE(game.Start());
        ASSERT_TRUE(game.WaitForWindow()) << "the game shows its window";
        ASSERT_TRUE(game.WaitUntil([&] { return Reading(game); }, 120)) << "the scene is being read\n" << game.Errors();
        if (closeWindow)
            EXPECT_TRUE(R37::Testing::CloseXWindow(game.window));
        else
            game.Signal(SIGTERM);
        ExpectCleanExit(game);
        EXPECT_FALSE(Started(game)) << "stopped before the scene was whole";
        EXPECT_NE(game.Log().find("[SaveSystem] The game stopped before its first scene finished loading"),
                  std::string::npos);
        EXPECT_EQ(R37::Testing::ReadFile(game.SaveFolder() + "GameSave.json"), kGameSave);
        EXPECT_EQ(R37::Testing::ReadFile(game.SaveFolder() + "SettingsSave.json"), kSettingsSave);
    }
}

// The developer's key for the Meadow switches from a small scene to one that loads for seconds; a stop
// while it loads ends the game with the saves of the small scene: its player's place, the satchel and
// the events as they were, not those of a "Player" the cut scene had read.
TEST(BoundedLoadBinary, AStopWhileALaterSceneLoadsSavesTheLastCompleteScene)
{
    const std::string why = R37::Testing::WhyNoDesktop(true);
    if (!why.empty())
        GTEST_SKIP() << why;

    TempFolder folder;
    LayGame(folder, "Start");
    const auto player = [](const char* at) {
        return std::string(R"({"Object Name": "Player", "Components": [)") +
               R"({"Component Name": "Transform", "Translation": )" + at + "}]}";
    };
    folder.Write("Data/Scenes/Start.json", "{\"Objects\": [" + player("[7, 8]") + ", " + kMarker + "]}");
    folder.Write("Data/Scenes/Decoy.json", "{\"Objects\": [" + player("[50, 60]") + "]}");
    LayDeepScene(folder, "Meadow", "Decoy");
    GameProcess game(folder.path);
    game.user.Write(kSaves + "GameSave.json", R"({"Inventory": [{"Name": "WOOD", "Count": 7}], "Events": ["Met"]})");
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.WaitForWindow()) << "the game shows its window";
    ASSERT_TRUE(game.WaitUntil([&] { return Started(game); }, 120)) << "the small scene starts\n" << game.Errors();
    ASSERT_TRUE(game.Focus());
    const uint8_t shift = 0x10;
    ASSERT_TRUE(game.KeyDown(shift));
    ASSERT_TRUE(game.KeyDown('M'));
    const bool reading = game.WaitUntil([&] { return Reading(game); }, 120);
    game.KeyUp('M');
    game.KeyUp(shift);
    ASSERT_TRUE(reading) << "the Meadow is being read\n" << game.Errors();
    game.Signal(SIGTERM);
    ExpectCleanExit(game);
    EXPECT_NE(game.Log().find("[SceneSystem] A stop request came before scene \"Meadow\""), std::string::npos);
    const nlohmann::json saved = nlohmann::json::parse(R37::Testing::ReadFile(game.SaveFolder() + "GameSave.json"));
    EXPECT_EQ(saved.value("Player Position", nlohmann::json()), nlohmann::json::parse("[7, 8]"));
    EXPECT_EQ(saved.value("Inventory", nlohmann::json()),
              nlohmann::json::parse(R"([{"Name": "WOOD", "Count": 7}, {"Name": "STONE", "Count": 0},
                                        {"Name": "BERRY", "Count": 0}, {"Name": "HAMMER", "Count": 0},
                                        {"Name": "MUSHROOM", "Count": 0}])"));
    EXPECT_EQ(saved.value("Events", nlohmann::json()), nlohmann::json::parse(R"(["Met"])"));
}
