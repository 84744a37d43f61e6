// The built game's pace where presenting does not hold it, read from its own frame log (level 1, a line
// a second) and its CPU time in /proc: on SDL's offscreen driver, whose swaps never wait, and with its
// window minimised under a window manager. And the game without any display: it stops at once, saying so.
// Nothing here is timed: frames are counted over whole log lines, whatever the machine's load, and the
// bounds are ones a loaded machine can only keep further from (fewer frames, never more).
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/FramePacer.h"
#include "tests/support/GameDriver.h"
#include "tests/support/PrivateDisplay.h"

using R37::Testing::GameProcess;
using R37::Testing::TempFolder;

namespace
{
// One line of the game's frame log.
struct FrameLine
{
    int frames = 0;
    double seconds = 0.0;
    int pacedRate = 0; // 0: "not paced"
};

std::vector<FrameLine> FrameLines(const std::string& log)
{
    static const std::regex line(
        R"(\[EngineCore\] (\d+) frames in ([0-9.]+) s, the longest [0-9.]+ ms; (?:paced to (\d+) Hz|not paced)\.)");
    std::vector<FrameLine> lines;
    for (std::sregex_iterator match(log.begin(), log.end(), line), end; match != end; ++match)
        lines.push_back(FrameLine{std::stoi((*match)[1]), std::stod((*match)[2]),
                                  (*match)[3].matched ? std::stoi((*match)[3]) : 0});
    return lines;
}

// The game's CPU time so far, user and system, in seconds.
double CpuSeconds(pid_t pid)
{
    const std::string stat = R37::Testing::ReadFile("/proc/" + std::to_string(pid) + "/stat");
    std::istringstream fields(stat.substr(stat.rfind(')') + 2)); // the name may hold spaces
    std::string field;
    double ticks = 0.0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14)
            ticks += std::stod(field); // utime, stime
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// The game folder copied, its log at level 1 so it writes the frame lines.
void CopyGameWithFrameLog(const TempFolder& working)
{
    std::filesystem::copy(R37::Testing::GameFolder(), working.path, std::filesystem::copy_options::recursive);
    const std::string startup = working.path + "/Data/EngineStartup.json";
    std::string text = R37::Testing::ReadFile(startup);
    const std::string level = "\"Error Level\": 2";
    ASSERT_NE(text.find(level), std::string::npos) << "the start-up file's log level";
    text.replace(text.find(level), level.size(), "\"Error Level\": 1");
    working.Write("Data/EngineStartup.json", text);
}

// Frames counted over `count` whole lines of the log, from the first that begins once `after` lines are
// written, and the game's CPU time over them (read as the line before them and the last of them appear,
// a poll late at most each).
struct Measured
{
    std::vector<FrameLine> lines;
    int frames = 0;
    double seconds = 0.0;
    double cpuSeconds = 0.0;
};

Measured Measure(GameProcess& game, size_t after, size_t count)
{
    Measured measured;
    size_t before = 0;
    EXPECT_TRUE(game.WaitUntil([&] { return (before = FrameLines(game.Log()).size()) >= after; }, 120))
        << "the frame log starts";
    const double cpuBefore = CpuSeconds(game.Pid());
    std::vector<FrameLine> lines;
    EXPECT_TRUE(game.WaitUntil([&] { return (lines = FrameLines(game.Log())).size() >= before + count; }, 120))
        << "the frame log goes on";
    measured.cpuSeconds = CpuSeconds(game.Pid()) - cpuBefore;
    if (lines.size() < before + count)
        return measured;
    measured.lines.assign(lines.begin() + long(before), lines.begin() + long(before + count));
    for (const FrameLine& line : measured.lines)
    {
        measured.frames += line.frames;
        measured.seconds += line.seconds;
    }
    return measured;
}

// The most frames a pace allows in that time: the pace's own, and the checks' unpaced frames.
double MostFrames(int rate, double seconds)
{
    const double checks = 1.0 + seconds * rate / R37::FramePacer::framesBetweenChecks;
    return rate * seconds + checks * R37::FramePacer::checkFramesAtMost;
}

bool GameBuilt(std::string& why)
{
    why = std::filesystem::exists(R37::Testing::GameBinary()) ? "" : "the game binary is not built";
    return why.empty();
}
}

// The offscreen driver accepts vertical sync and never waits: unpaced, the game drew its menu hundreds of
// times a second on a whole core. So does a present that waits for nothing but takes a while, as a copy to
// a virtual or remote display does (a preloaded library makes each swap take 1.2 ms): unpaced, it ran at
// hundreds of frames a second on more than a core. Held to the display's rate (60 Hz where SDL cannot tell)
// the game draws at most that many frames, short frames now and then excepted (the pacer's checks whether
// presenting waits again), each on a few milliseconds of CPU. The pace may start later on a loaded machine,
// so it is measured from the line that says it started.
TEST(FramePacingBinary, OnTheOffscreenDriverTheGameHoldsTheDisplaysRateOnAFractionOfACore)
{
    std::string why;
    if (!GameBuilt(why))
        GTEST_SKIP() << why;
    for (const char* copy : {"", "1200"})
    {
        SCOPED_TRACE(*copy ? std::string("each swap takes ") + copy + " us" : "swaps take no time");
        TempFolder working;
        ASSERT_NO_FATAL_FAILURE(CopyGameWithFrameLog(working));
        GameProcess game(working.path);
        game.SetEnvironment("SDL_VIDEODRIVER", "offscreen");
        game.SetEnvironment("DISPLAY", nullptr);
        game.SetEnvironment("WAYLAND_DISPLAY", nullptr);
        if (*copy)
        {
            game.Preload(R37_VSYNC_SHIM); // tests/support/VsyncShim.c
            game.SetEnvironment("R37_VSYNC_COPY_US", copy);
        }
        ASSERT_TRUE(game.Start());

        std::smatch match;
        std::string log;
        ASSERT_TRUE(game.WaitUntil([&] {
            log = game.Log();
            return std::regex_search(log, match, std::regex(R"(\[EngineCore\] Frames paced to (\d+) Hz\.\n)"));
        }, 120)) << log << game.Errors();
        const int rate = std::stoi(match[1]);
        EXPECT_EQ(rate, 60) << "SDL's offscreen display has no rate";
        // Lines wholly after the pace started: the one under way holds frames from before it.
        const Measured measured = Measure(game, FrameLines(log).size() + 1, 10);
        ASSERT_EQ(measured.lines.size(), 10u) << game.Errors();
        for (const FrameLine& line : measured.lines)
            EXPECT_EQ(line.pacedRate, rate) << "paced on";
        EXPECT_THAT(game.Log(), testing::Not(testing::HasSubstr("Presenting waits for the display")));

        const double perSecond = measured.frames / measured.seconds;
        const double cpuPerFrame = measured.cpuSeconds / measured.frames;
        std::printf("offscreen, %s: %d frames in %.2f s (%.1f a second, paced to %d Hz), %.2f ms of CPU a "
                    "frame, %.2f of a core\n",
                    *copy ? "1.2 ms swaps" : "at once", measured.frames, measured.seconds, perSecond, rate,
                    1000.0 * cpuPerFrame, measured.cpuSeconds / measured.seconds);
        EXPECT_LE(measured.frames, MostFrames(rate, measured.seconds)) << "never faster than the pace";
        EXPECT_LE(cpuPerFrame, 0.5 / rate) << "CPU for at most half of each frame's time";
        EXPECT_LT(measured.cpuSeconds / measured.seconds, 0.6) << "well under one core";

        game.Signal(SIGTERM);
        EXPECT_EQ(game.WaitForExit(), 0) << game.Errors();
    }
}

// A 144 Hz display whose presenting waits and whose rate the system does not report (the virtual display
// reports none, as some drivers do): taken as 60 Hz, it was paced to 60 on top of its own wait, and most
// frames stayed on the screen for two or three refreshes. A preloaded library stands in for it: the swap
// accepts vertical sync and blocks to the next 1/144 s. The game never paces it. Load may slow its frames
// below the display's rate, so only the pace is checked.
TEST(FramePacingBinary, AFastDisplayWhoseRateIsUnknownIsNeverPaced)
{
    const std::string why = R37::Testing::WhyNoDesktop(true);
    if (!why.empty())
        GTEST_SKIP() << why;
    TempFolder working;
    ASSERT_NO_FATAL_FAILURE(CopyGameWithFrameLog(working));
    GameProcess game(working.path);
    game.Preload(R37_VSYNC_SHIM); // tests/support/VsyncShim.c
    game.SetEnvironment("R37_VSYNC_RATE", "144");
    const std::string stats = game.user.path + "/vsync.txt";
    game.SetEnvironment("R37_VSYNC_STATS", stats.c_str());
    ASSERT_TRUE(game.Start());

    const Measured measured = Measure(game, 2, 8);
    ASSERT_EQ(measured.lines.size(), 8u) << game.Errors();
    for (const FrameLine& line : measured.lines)
        EXPECT_EQ(line.pacedRate, 0) << "not paced";
    EXPECT_THAT(game.Log(), testing::Not(testing::HasSubstr("Frames paced to")));
    EXPECT_THAT(game.Log(), testing::Not(testing::HasSubstr("Vertical sync refused")));

    game.Signal(SIGTERM);
    EXPECT_EQ(game.WaitForExit(), 0) << game.Errors();
    long frames = 0;
    long shownOnce = 0;
    std::sscanf(R37::Testing::ReadFile(stats).c_str(), "frames %ld shown-once %ld", &frames, &shownOnce);
    std::printf("144 Hz, rate unknown: %.1f frames a second; %ld of %ld frames shown for one refresh\n",
                measured.frames / measured.seconds, shownOnce, frames);
}

// The display's mode changes from 60 to 144 Hz while the game runs, without an event (a system may not send
// one; the virtual display cannot). The game reads the rate again: where presenting waits it is still not
// paced, and where vertical sync is refused its pace follows the display.
TEST(FramePacingBinary, TheGameFollowsADisplayThatChangesItsRate)
{
    const std::string why = R37::Testing::WhyNoDesktop(true);
    if (!why.empty())
        GTEST_SKIP() << why;
    for (const bool refused : {false, true})
    {
        SCOPED_TRACE(refused ? "vertical sync refused" : "vertical sync accepted");
        TempFolder working;
        ASSERT_NO_FATAL_FAILURE(CopyGameWithFrameLog(working));
        const std::string rateFile = working.Write("rate.txt", "60\n");
        GameProcess game(working.path);
        game.Preload(R37_VSYNC_SHIM); // tests/support/VsyncShim.c
        game.SetEnvironment("R37_VSYNC_RATE_FILE", rateFile.c_str());
        if (refused)
            game.SetEnvironment("R37_VSYNC_REFUSED", "1");
        ASSERT_TRUE(game.Start());
        ASSERT_TRUE(game.WaitUntil([&] { return FrameLines(game.Log()).size() >= 2; })) << game.Errors();
        if (refused)
        {
            EXPECT_THAT(game.Log(), testing::HasSubstr("[EngineCore] Vertical sync refused: frames paced to 60 Hz.\n"));
        }

        working.Write("rate.txt", "144\n");
        const std::string changed = "[EngineCore] The display refreshes at 144 Hz.\n";
        ASSERT_TRUE(game.WaitUntil([&] { return game.Log().find(changed) != std::string::npos; })) << game.Log();
        const Measured after = Measure(game, FrameLines(game.Log()).size() + 1, 2);
        ASSERT_EQ(after.lines.size(), 2u);
        for (const FrameLine& line : after.lines)
            EXPECT_EQ(line.pacedRate, refused ? 144 : 0);
        if (refused)
        {
            EXPECT_THAT(game.Log(), testing::HasSubstr("[EngineCore] Frames paced to 144 Hz.\n"));
        }
        else
        {
            EXPECT_THAT(game.Log(), testing::Not(testing::HasSubstr("Frames paced to")));
        }

        game.Signal(SIGTERM);
        EXPECT_EQ(game.WaitForExit(), 0) << game.Errors();
    }
}

// Under a window manager, a minimised window is paced lower (20 Hz), and gets its display's pace back once
// restored. The virtual display's driver refuses vertical sync, so the game paces itself throughout.
TEST(FramePacingBinary, AMinimisedWindowIsPacedLowerUntilItIsRestored)
{
    std::string why;
    if (!GameBuilt(why))
        GTEST_SKIP() << why;
    R37::Testing::PrivateDisplay display;
    if (!display.Start(true, why))
        GTEST_SKIP() << why;
    TempFolder working;
    ASSERT_NO_FATAL_FAILURE(CopyGameWithFrameLog(working));
    GameProcess game(working.path);
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.WaitForWindow()) << game.Errors();

    std::smatch match;
    std::string log;
    ASSERT_TRUE(game.WaitUntil([&] {
        log = game.Log();
        return std::regex_search(log, match, std::regex(R"(Vertical sync refused: frames paced to (\d+) Hz)"));
    })) << log;
    const int rate = std::stoi(match[1]);
    const int minimizedRate = std::min(rate, 20);

    ASSERT_TRUE(R37::Testing::Xdotool("windowminimize --sync " + game.window));
    const std::string slower = "[EngineCore] Frames paced to " + std::to_string(minimizedRate) + " Hz.\n";
    ASSERT_TRUE(game.WaitUntil([&] { return game.Log().find(slower) != std::string::npos; }))
        << "minimised: " << game.Log().substr(log.size());
    // Lines wholly after the change: the one under way holds frames from before it.
    const Measured minimized = Measure(game, FrameLines(game.Log()).size() + 1, 3);
    ASSERT_EQ(minimized.lines.size(), 3u);
    for (const FrameLine& line : minimized.lines)
        EXPECT_EQ(line.pacedRate, minimizedRate);
    std::printf("minimised: %d frames in %.2f s, paced to %d Hz\n", minimized.frames, minimized.seconds,
                minimizedRate);
    EXPECT_LE(minimized.frames, minimizedRate * minimized.seconds + 1) << "never faster than the pace";

    const size_t restoredFrom = game.Log().size();
    ASSERT_TRUE(R37::Testing::Xdotool("windowactivate --sync " + game.window));
    const std::string again = "[EngineCore] Frames paced to " + std::to_string(rate) + " Hz.\n";
    EXPECT_TRUE(game.WaitUntil([&] { return game.Log().find(again, restoredFrom) != std::string::npos; }))
        << "restored: " << game.Log().substr(restoredFrom);

    game.Signal(SIGTERM);
    EXPECT_EQ(game.WaitForExit(), 0) << game.Errors();
}

// With no display at all (over ssh, say) SDL would fall back to its offscreen driver and the game would
// run unseen for ever. It stops at once instead, saying why on its error stream and in its log; a driver
// that shows nothing runs only when named (above).
TEST(FramePacingBinary, WithoutADisplayTheGameStopsAtOnceSayingWhichVariablesItLookedAt)
{
    std::string why;
    if (!GameBuilt(why))
        GTEST_SKIP() << why;
    const struct
    {
        const char* display; // null: unset
        const char* said;
    } cases[] = {
        {nullptr, "DISPLAY unset, WAYLAND_DISPLAY unset, SDL_VIDEODRIVER unset"},
        {":4093", "DISPLAY=\":4093\", WAYLAND_DISPLAY unset, SDL_VIDEODRIVER unset"}, // a server that is not there
    };
    for (const auto& c : cases)
    {
        if (c.display && std::filesystem::exists("/tmp/.X11-unix/X4093"))
            continue;
        GameProcess game;
        game.SetEnvironment("DISPLAY", c.display);
        game.SetEnvironment("WAYLAND_DISPLAY", nullptr);
        game.SetEnvironment("SDL_VIDEODRIVER", nullptr);
        ASSERT_TRUE(game.Start());
        const int status = game.WaitForExit();
        EXPECT_NE(status, -1) << c.said << ": it ends on its own";
        EXPECT_NE(status, 0) << c.said;
        const std::string line = std::string("[PlatformSystem] Failed to create the window: no display (X11 or "
                                             "Wayland) to show it on: ") +
                                 c.said + "; SDL found only its \"offscreen\" driver.\n";
        EXPECT_THAT(game.Errors(), testing::HasSubstr(line));
        EXPECT_THAT(game.Log(), testing::HasSubstr(line));
    }
}
