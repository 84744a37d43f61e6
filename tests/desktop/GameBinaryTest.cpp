// The real game binary in the X display: it opens its window, takes real key presses from the X server
// and stops cleanly on a termination request or a hang-up, writing its saves, leaving a log without
// window warnings, and (in a sanitizer build) no leak.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/WindowMessages.h"
#include "tests/support/GameDriver.h"
#include "tests/support/SoundTesting.h"

using R37::Testing::GameProcess;
namespace VirtualKey = R37::Platform::VirtualKey;

namespace
{
// The main menu's title colour, (0.98, 0.9, 0.62).
bool TitleColoured(int r, int g, int b)
{
    return r >= 238 && std::abs(g - 230) <= 10 && std::abs(b - 158) <= 16;
}
}

TEST(GameBinary, OpensItsWindowTakesRealKeysAndStopsCleanly)
{
    const std::string why = R37::Testing::WhyNoDesktop(true);
    if (!why.empty())
        GTEST_SKIP() << why;

    GameProcess game;
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.WaitForWindow()) << "the game shows its window";

    ASSERT_TRUE(game.Focus());
    ASSERT_TRUE(game.MouseTo(50, 50));
    EXPECT_TRUE(game.Press('X'));
    EXPECT_TRUE(game.Press(VirtualKey::Return));
    EXPECT_TRUE(game.Press('M', VirtualKey::Control));
    EXPECT_TRUE(game.Press(VirtualKey::Tab, VirtualKey::Shift));
    // The game has taken those keys once it has taken a later one: Down, held on the still main menu
    // until the selection moves.
    R37::Testing::Frame menu;
    EXPECT_TRUE(game.WaitUntil([&] {
        R37::Testing::Frame shot = game.Grab();
        const bool settled = shot.pixels == menu.pixels;
        menu = shot;
        return settled && menu.Count(0, 0, menu.width, menu.height, TitleColoured) > 40;
    })) << "the main menu shows";
    ASSERT_TRUE(game.Focus());
    ASSERT_TRUE(game.KeyDown(VirtualKey::Down));
    const bool moved = game.WaitUntil([&] { return game.Grab().pixels != menu.pixels; });
    game.KeyUp(VirtualKey::Down);
    EXPECT_TRUE(moved) << "Down moves the selection";
    menu.Keep("binary-menu");
    ASSERT_TRUE(game.Running()) << "keys must not end the game";

    game.Signal(SIGTERM); // the frame ends, every system exits
    EXPECT_EQ(game.WaitForExit(), 0);

    const std::string log = game.Log();
    EXPECT_THAT(log, testing::HasSubstr("Trace System: Initalized sucessfully."));
    EXPECT_THAT(log, testing::Not(testing::HasSubstr("[PlatformSystem]"))) << "the icon is found in Assets";
}

// Closing the terminal hangs the game up: it must end like a quit and write its saves. Temporaries that
// earlier crashes left beside the saves are removed at the start and none survives the run.
TEST(GameBinary, HangupWritesTheSavesAndStaleTemporariesAreRemoved)
{
    const std::string why = R37::Testing::WhyNoDesktop(true);
    if (!why.empty())
        GTEST_SKIP() << why;

    GameProcess game;
    const std::string saves = game.SaveFolder();
    game.user.Write("Mirrel-TheHillGleaner/GameSave.json.tmp-a1B2c3", "{\"cut");
    game.user.Write("Mirrel-TheHillGleaner/SettingsSave.json.tmp", "{");
    game.user.Write("Mirrel-TheHillGleaner/Notes.json.tmp-a1B2c3", "not ours");
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.WaitForWindow()) << "the game shows its window";

    game.Signal(SIGHUP);
    EXPECT_EQ(game.WaitForExit(), 0);
    EXPECT_THAT(R37::Testing::ReadFile(saves + "GameSave.json"), testing::HasSubstr("\"Events\""));
    EXPECT_THAT(R37::Testing::ReadFile(saves + "SettingsSave.json"), testing::HasSubstr("\"Master\""));
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(saves))
        left.push_back(entry.path().filename().string());
    EXPECT_THAT(left, testing::UnorderedElementsAre("Trace.log", "GameSave.json", "SettingsSave.json",
                                                    "Notes.json.tmp-a1B2c3"));
}

// A start-up file that cannot be read leaves nothing to play: the game says so where it is always seen
// and ends with a failure status instead of looking like a normal run.
TEST(GameBinary, ABrokenStartupFileIsReportedAndEndsWithAFailure)
{
    const std::string why = R37::Testing::WhyNoDesktop(true);
    if (!why.empty())
        GTEST_SKIP() << why;

    for (const std::string& text : {std::string(), std::string("{\"Systems\": [")})
    {
        R37::Testing::TempFolder workingFolder;
        workingFolder.Write("Data/EngineStartup.json", text);
        GameProcess game(workingFolder.path);
        ASSERT_TRUE(game.Start());
        EXPECT_EQ(game.WaitForExit(), 1) << text;
        const std::string printed = game.Errors();
        EXPECT_THAT(printed, testing::HasSubstr("[EngineCore] Failed to read the start-up file")) << text;
        EXPECT_THAT(printed, testing::HasSubstr("[SceneSystem] No starting scene")) << text;
    }
}

// Hostile files where the game looks at start: each used to crash or block every start. The game must
// start, show its window and end cleanly on a termination request, with no sanitizer report.
TEST(GameBinary, StartsPastHostileFilesAndStopsCleanly)
{
    const std::string why = R37::Testing::WhyNoDesktop(true);
    if (!why.empty())
        GTEST_SKIP() << why;

    const std::string userFolder = "Mirrel-TheHillGleaner/";
    struct Case
    {
        const char* label;
        // Lays the hostile files into the user folder or the game's working folder.
        std::function<void(R37::Testing::TempFolder& user, const std::string& working)> lay;
        const char* logged; // on the error stream
    } cases[] = {
        {"an 8 TB sparse game save, splash sprite and bank sound",
         [&](R37::Testing::TempFolder& user, const std::string& working) {
             for (const std::string& file : {user.Write(userFolder + "GameSave.json", ""),
                                             working + "/Assets/Sprites/SplashStudio.png",
                                             working + "/Assets/Banks/MenuMove.wav"})
                 ASSERT_EQ(::truncate(file.c_str(), off_t(8) << 40), 0) << file;
         },
         "moved it to"},
        {"20,000 chained base archetypes",
         [](R37::Testing::TempFolder&, const std::string& working) {
             for (int i = 0; i < 20000; ++i)
                 std::ofstream(working + "/Data/Objects/Chain" + std::to_string(i) + ".json")
                     << "{\"Base Archetype\": \"Chain" << i + 1 << "\"}";
         },
         nullptr},
        {"a FIFO as the log",
         [&](R37::Testing::TempFolder& user, const std::string&) {
             std::filesystem::create_directories(user.path + "/" + userFolder);
             ASSERT_EQ(::mkfifo((user.path + "/" + userFolder + "Trace.log").c_str(), 0600), 0);
         },
         "is not a regular file; it is left alone"},
    };
    for (const Case& c : cases)
    {
        R37::Testing::TempFolder working;
        std::filesystem::copy(R37::Testing::GameFolder(), working.path, std::filesystem::copy_options::recursive);
        GameProcess game(working.path);
        c.lay(game.user, working.path);
        ASSERT_TRUE(game.Start()) << c.label;
        EXPECT_TRUE(game.WaitForWindow()) << c.label << ": the game shows its window";
        game.Signal(SIGTERM);
        EXPECT_EQ(game.WaitForExit(), 0) << c.label;
        const std::string errors = game.Errors();
        EXPECT_THAT(errors, testing::Not(testing::HasSubstr("Sanitizer"))) << c.label;
        EXPECT_THAT(errors, testing::Not(testing::HasSubstr("runtime error"))) << c.label;
        if (c.logged)
        {
            EXPECT_THAT(errors, testing::HasSubstr(c.logged)) << c.label;
        }
    }
}

// Sound files no one would make, in place of the walking sounds: a WAV of one frame at 96 kHz, whose loop
// spans the whole clip at every step of the mix, and an Ogg claiming 2 GHz, refused with its rate. The
// player walks in the Meadow while the sound is mixed, and the game still ends cleanly.
TEST(GameBinary, OddWalkingSoundsAreMixedOrRefusedWhileThePlayerWalks)
{
    const std::string why = R37::Testing::WhyNoDesktop(true);
    if (!why.empty())
        GTEST_SKIP() << why;
    R37::Testing::TempFolder scratch;
    const std::string ogg = R37::Testing::EncodeOgg(scratch, std::string(4000, '\0'), 1, 22050);
    ASSERT_FALSE(ogg.empty()) << "oggenc (vorbis-tools, see tools/install-deps.sh) made no file";
    const struct
    {
        const char* name;
        std::string bytes;
        const char* logged;
    } cases[] = {
        {"a WAV of one frame at 96 kHz", R37::Testing::MonoWav(std::vector<int16_t>{16384}, 96000),
         "[WwiseAudio] Init: Loaded soundbank {main}."},
        {"an Ogg claiming 2 GHz", R37::Testing::OggClaimingRate(ogg, 2000000000u),
         "[WwiseAudio] Init: {main}: \"WalkGrass.wav\": sample rate 2000000000 Hz outside 1000 to 384000 Hz"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        R37::Testing::TempFolder folder; // the game, straight into the Meadow, logging everything
        std::filesystem::copy(R37::Testing::GameFolder(), folder.path, std::filesystem::copy_options::recursive);
        for (const char* walk : {"WalkGrass.wav", "WalkDirt.wav", "WalkStone.wav"})
            folder.Write(std::string("Assets/Banks/") + walk, c.bytes);
        std::string startup = R37::Testing::ReadFile(folder.path + "/Data/EngineStartup.json");
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"\"Starting Scene\": \"Splash\"",
                                                                           "\"Starting Scene\": \"Meadow\""},
                                       {"\"Error Level\": 2", "\"Error Level\": 1"}})
        {
            const size_t at = startup.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            startup.replace(at, from.size(), to);
        }
        folder.Write("Data/EngineStartup.json", startup);
        const std::string heard = folder.path + "/heard.raw";
        R37::Testing::SoundOutput disk("disk", heard);

        GameProcess game(folder.path);
        ASSERT_TRUE(game.Start());
        ASSERT_TRUE(game.WaitForWindow()) << "the game shows its window";
        // A key that goes down while the Meadow is still loading is lost with the focus the window gains:
        // pressed again until the player walks.
        bool walking = false;
        for (int attempt = 0; attempt < 10 && !walking; ++attempt)
        {
            ASSERT_TRUE(game.Focus());
            ASSERT_TRUE(game.KeyDown('D'));
            walking = game.WaitUntil(
                [&] { return game.Log().find("Begining to play {Walk}") != std::string::npos; }, 10);
            if (!walking)
                game.KeyUp('D');
        }
        ASSERT_TRUE(walking) << "the player walks";
        // A third of a second mixed after the walk began, at the device's own pace.
        const size_t walked = R37::Testing::ReadFile(heard).size();
        EXPECT_TRUE(game.WaitUntil(
            [&] { return !game.Running() || R37::Testing::ReadFile(heard).size() >= walked + 44100 / 3 * 4; }));
        game.KeyUp('D');
        ASSERT_TRUE(game.Running()) << game.Errors();

        game.Signal(SIGTERM);
        EXPECT_EQ(game.WaitForExit(), 0);
        EXPECT_THAT(game.Log(), testing::HasSubstr(c.logged));
        const std::string errors = game.Errors();
        EXPECT_THAT(errors, testing::Not(testing::HasSubstr("Sanitizer")));
        EXPECT_THAT(errors, testing::Not(testing::HasSubstr("runtime error")));
    }
}
