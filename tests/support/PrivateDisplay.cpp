#include "tests/support/PrivateDisplay.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

namespace R37::Testing
{
namespace
{
void Stop(pid_t& child)
{
    if (child <= 0)
        return;
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    child = -1;
}

bool OnPath(const char* program)
{
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}
}

bool Xdotool(const std::string& arguments)
{
    return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

PrivateDisplay::~PrivateDisplay()
{
    Stop(windowManager);
    Stop(server);
    if (hadDisplay)
        setenv("DISPLAY", previousDisplay.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

bool PrivateDisplay::Start(bool withWindowManager, std::string& error)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || (withWindowManager && !OnPath("openbox")))
    {
        error = "Xvfb, xdotool or openbox is not installed (tools/install-deps.sh installs them)";
        return false;
    }
    if (const char* display = std::getenv("DISPLAY"))
    {
        hadDisplay = true;
        previousDisplay = display;
    }

    // The server picks a free display number and writes it to the pipe when it is ready for clients.
    int ready[2];
    if (pipe(ready) != 0)
    {
        error = "no pipe";
        return false;
    }
    server = fork();
    if (server == 0)
    {
        close(ready[0]);
        int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        const std::string fd = std::to_string(ready[1]);
        // -noreset: a server that resets when its last client leaves drops the connections made meanwhile
        // (the window manager's first, while xdotool's probe has just left).
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-screen", "0", "1280x1024x24", "-nolisten",
               "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ready[1]);
    std::string number;
    char c = 0;
    while (read(ready[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(ready[0]);
    if (number.empty())
    {
        error = "Xvfb did not start";
        return false;
    }
    name = ":" + number;
    setenv("DISPLAY", name.c_str(), 1);
    if (!withWindowManager)
        return true;

    windowManager = fork();
    if (windowManager == 0)
    {
        int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The manager is ready once it answers for the desktops it manages; generous, for a loaded machine.
    for (int attempt = 0; attempt < 600; ++attempt)
    {
        if (Xdotool("get_desktop"))
            return true;
        SDL_Delay(50);
    }
    error = "openbox did not take the display";
    return false;
}
}
