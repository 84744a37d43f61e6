// The X11 id of an SDL window, for driving it with xdotool. Kept apart: X11's headers define names
// (None, Bool) that collide with GoogleTest's.
#pragma once

#include <string>

struct SDL_Window;

namespace R37::Testing
{
// Empty when the window is not an X11 window.
std::string XWindowId(SDL_Window* window);
}
