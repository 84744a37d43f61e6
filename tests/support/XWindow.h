// The X11 id of an SDL window, for driving it with xdotool. Kept apart: X11's headers define names
// (None, Bool) that collide with GoogleTest's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

namespace R37::Testing
{
// Empty when the window is not an X11 window.
std::string XWindowId(SDL_Window* window);

// The window's pixels as the X server holds them (RGBA, top row first), on the current display; false
// when the window is not there or not mapped.
bool GrabXWindow(const std::string& id, std::vector<uint8_t>& pixels, int& width, int& height);

// Asks the window to close as a window manager does when its close button is pressed (a WM_DELETE_WINDOW
// message); false when the display cannot be reached.
bool CloseXWindow(const std::string& id);

// Turns the keyboard's repeat on or off for the whole current display; false when it cannot be reached.
bool SetXKeyRepeat(bool on);
}
