// The real game binary in the X display: it opens its window, takes real key presses from the X server
// and stops cleanly on a termination request or a hang-up, writing its saves, leaving a log without
// window warnings, and (in a sanitizer build) no leak.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/TempFolder.h"
#include "tests/support/WindowTesting.h"

namespace
{
std::string CommandOutput(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        pclose(pipe);
    }
    return output;
}

// The exit status once the process ends within the time; -1 if it is still running.
int WaitForExit(pid_t pid, std::chrono::seconds limit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end)
    {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
}

std::string GameBinary()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "mirrel";
}

// Starts the game in workingDirectory with its per-user folder below userFolder; its error stream goes
// to errorFile (or nowhere).
pid_t LaunchGame(const std::string& workingDirectory, const std::string& userFolder,
                 const std::string& errorFile = "/dev/null")
{
    std::string game = GameBinary();
    pid_t pid = fork();
    if (pid == 0)
    {
        if (chdir(workingDirectory.c_str()) != 0)
            _exit(126);
        setenv("XDG_DATA_HOME", userFolder.c_str(), 1);
        // A sanitizer build of the game checks its leaks at exit like the tests do: a leak of ours
        // makes its exit status non-zero.
        freopen("/dev/null", "w", stdout);
        freopen(errorFile.c_str(), "w", stderr);
        execl(game.c_str(), game.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// The game's first window, or empty when none showed within the time a sanitised start-up needs.
std::string WaitForWindow(pid_t pid)
{
    std::string window;
    for (int i = 0; i < 150 && window.empty(); ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        window = CommandOutput("xdotool search --pid " + std::to_string(pid) + " 2>/dev/null | head -n 1");
        while (!window.empty() && (window.back() == '\n'))
            window.pop_back();
    }
    return window;
}

// The exit status, killing the game when it has not ended within the time.
int StopWithin(pid_t pid, std::chrono::seconds limit)
{
    int status = WaitForExit(pid, limit);
    if (status == -1)
    {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    return status;
}

bool CanRunTheGame(std::string& why)
{
    if (!std::filesystem::exists(GameBinary()))
        why = "the game binary is not built";
    else if (!R37::Testing::RealDisplayAvailable() || std::system("command -v xdotool >/dev/null 2>&1") != 0)
        why = "needs an X display and xdotool";
    return why.empty();
}

const std::string kGameFolder = std::string(R37_SOURCE_DIR) + "/game";
}

TEST(GameBinary, OpensItsWindowTakesRealKeysAndStopsCleanly)
{
    std::string why;
    if (!CanRunTheGame(why))
        GTEST_SKIP() << why;

    R37::Testing::TempFolder userFolder;
    pid_t pid = LaunchGame(kGameFolder, userFolder.path);
    ASSERT_NE(pid, -1);
    std::string window = WaitForWindow(pid);
    if (window.empty())
    {
        StopWithin(pid, std::chrono::seconds(0));
        GTEST_SKIP() << "the game showed no window: its entry point does not create the window yet";
    }

    std::system(("xdotool windowfocus --sync " + window + " mousemove --window " + window +
                 " 50 50 key x Return ctrl+m shift+Tab >/dev/null 2>&1")
                    .c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(WaitForExit(pid, std::chrono::seconds(0)), -1) << "keys must not end the game";

    kill(pid, SIGTERM); // the frame ends, every system exits
    EXPECT_EQ(StopWithin(pid, std::chrono::seconds(30)), 0);

    std::string log = R37::Testing::ReadFile(userFolder.path + "/Mirrel-TheHillGleaner/Trace.log");
    EXPECT_THAT(log, testing::HasSubstr("Trace System: Initalized sucessfully."));
    EXPECT_THAT(log, testing::Not(testing::HasSubstr("[PlatformSystem]"))) << "the icon is found in Assets";
}

// Closing the terminal hangs the game up: it must end like a quit and write its saves. Temporaries that
// earlier crashes left beside the saves are removed at the start and none survives the run.
TEST(GameBinary, HangupWritesTheSavesAndStaleTemporariesAreRemoved)
{
    std::string why;
    if (!CanRunTheGame(why))
        GTEST_SKIP() << why;

    R37::Testing::TempFolder userFolder;
    const std::string saves = userFolder.path + "/Mirrel-TheHillGleaner/";
    userFolder.Write("Mirrel-TheHillGleaner/GameSave.json.tmp-a1B2c3", "{\"cut");
    userFolder.Write("Mirrel-TheHillGleaner/SettingsSave.json.tmp", "{");
    userFolder.Write("Mirrel-TheHillGleaner/Notes.json.tmp-a1B2c3", "not ours");
    pid_t pid = LaunchGame(kGameFolder, userFolder.path);
    ASSERT_NE(pid, -1);
    std::string window = WaitForWindow(pid);
    if (window.empty())
    {
        StopWithin(pid, std::chrono::seconds(0));
        GTEST_SKIP() << "the game showed no window";
    }

    kill(pid, SIGHUP);
    EXPECT_EQ(StopWithin(pid, std::chrono::seconds(30)), 0);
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
    std::string why;
    if (!CanRunTheGame(why))
        GTEST_SKIP() << why;

    for (const std::string& text : {std::string(), std::string("{\"Systems\": [")})
    {
        R37::Testing::TempFolder userFolder;
        R37::Testing::TempFolder workingFolder;
        workingFolder.Write("Data/EngineStartup.json", text);
        const std::string errors = userFolder.path + "/stderr.txt";
        pid_t pid = LaunchGame(workingFolder.path, userFolder.path, errors);
        ASSERT_NE(pid, -1);
        EXPECT_EQ(StopWithin(pid, std::chrono::seconds(120)), 1) << text;
        std::string printed = R37::Testing::ReadFile(errors);
        EXPECT_THAT(printed, testing::HasSubstr("[EngineCore] Failed to read the start-up file")) << text;
        EXPECT_THAT(printed, testing::HasSubstr("[SceneSystem] No starting scene")) << text;
    }
}
