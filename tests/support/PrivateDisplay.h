// An X server of the test's own (Xvfb on a free display number), optionally with a real window manager
// (openbox) on it: focus, frames, maximise and minimise then behave as on a desktop, and nothing another
// test does on the shared display gets in the way. DISPLAY points at it while it lives.
#pragma once

#include <string>
#include <sys/types.h>

namespace R37::Testing
{
class PrivateDisplay
{
public:
    PrivateDisplay() = default;
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // False, with the reason, when the server or the window manager cannot be started.
    bool Start(bool withWindowManager, std::string& error);

    std::string name; // ":N"

private:
    pid_t server = -1;
    pid_t windowManager = -1;
    std::string previousDisplay;
    bool hadDisplay = false;
};

// Runs xdotool with these arguments on the current display; whether it succeeded.
bool Xdotool(const std::string& arguments);
}
