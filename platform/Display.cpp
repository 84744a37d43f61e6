/*
 * Asks SDL for the current mode of the display holding the window; any failure or unknown rate
 * gives 0.
 */
#include "platform/Display.h"

#include <SDL.h>

namespace R37::Platform
{
int DisplayRefreshRate(SDL_Window* window)
{
    if (!window)
        return 0;
    const int display = SDL_GetWindowDisplayIndex(window);
    SDL_DisplayMode mode{};
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0)
        return 0;
    return mode.refresh_rate > 0 ? mode.refresh_rate : 0;
}
}
