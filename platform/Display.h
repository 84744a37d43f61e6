// Display: what the screen under a window can tell about itself. Knows nothing of the engine.
#pragma once

struct SDL_Window;

namespace R37::Platform
{
// Refresh rate in Hz of the display showing the window; 0 when the system cannot tell (or no window).
int DisplayRefreshRate(SDL_Window* window);
}
