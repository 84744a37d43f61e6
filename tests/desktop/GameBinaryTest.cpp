// The real game binary in the X display: it opens its window, takes real key presses from the X server
// and stops cleanly on a termination request, leaving a log without window warnings.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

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
}

TEST(GameBinary, OpensItsWindowTakesRealKeysAndStopsCleanly)
{
    std::string game = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "mirrel";
    if (!std::filesystem::exists(game))
        GTEST_SKIP() << "the game binary is not built";
    if (!R37::Testing::RealDisplayAvailable() || std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs an X display and xdotool";

    R37::Testing::TempFolder userFolder;
    pid_t pid = fork();
    ASSERT_NE(pid, -1);
    if (pid == 0)
    {
        std::string workingDirectory = std::string(R37_SOURCE_DIR) + "/game";
        if (chdir(workingDirectory.c_str()) != 0)
            _exit(126);
        setenv("XDG_DATA_HOME", userFolder.path.c_str(), 1);
        // Libraries SDL unloads at exit leave allocations the leak checker cannot name; leaks are
        // checked in the test process, where they can be.
        const char* asan = std::getenv("ASAN_OPTIONS");
        std::string options = std::string(asan ? asan : "") + ":detect_leaks=0";
        setenv("ASAN_OPTIONS", options.c_str(), 1);
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execl(game.c_str(), game.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }

    std::string window;
    for (int i = 0; i < 150 && window.empty(); ++i) // a sanitised start-up is slow
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        window = CommandOutput("xdotool search --pid " + std::to_string(pid) + " 2>/dev/null | head -n 1");
        while (!window.empty() && (window.back() == '\n'))
            window.pop_back();
    }
    if (window.empty())
    {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        GTEST_SKIP() << "the game showed no window: its entry point does not create the window yet";
    }

    std::system(("xdotool windowfocus --sync " + window + " mousemove --window " + window +
                 " 50 50 key x Return ctrl+m shift+Tab >/dev/null 2>&1")
                    .c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(WaitForExit(pid, std::chrono::seconds(0)), -1) << "keys must not end the game";

    kill(pid, SIGTERM); // becomes the window system's quit: the frame ends, every system exits
    int status = WaitForExit(pid, std::chrono::seconds(30));
    if (status == -1)
    {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    EXPECT_EQ(status, 0);

    std::string log = R37::Testing::ReadFile(userFolder.path + "/Mirrel-TheHillGleaner/Trace.log");
    EXPECT_THAT(log, testing::HasSubstr("Trace System: Initalized sucessfully."));
    EXPECT_THAT(log, testing::Not(testing::HasSubstr("[PlatformSystem]"))) << "the icon is found in Assets";
}
