// Loads that once ran without bound, in the real game binary on a copied game folder: twenty archetype
// files whose two children are each based on the next (a million objects, 1.4 GB, six minutes before a
// termination request was answered), and a scene of a million plain objects (its first frame took 88 s).
// Each scene must be up and running well within the wait's bound, within its memory, and the game must
// end cleanly on a termination request.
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

#include "tests/support/GameDriver.h"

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
// termination request; `check` looks at the running game in between.
void StartAndStop(TempFolder& folder, const std::function<void(GameProcess&)>& check)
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
    EXPECT_EQ(game.WaitForExit(), 0);
    const std::string errors = game.Errors();
    EXPECT_THAT(errors, testing::Not(testing::HasSubstr("Sanitizer")));
    EXPECT_THAT(errors, testing::Not(testing::HasSubstr("runtime error")));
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
