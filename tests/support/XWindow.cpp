#include "tests/support/XWindow.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace R37::Testing
{
std::string XWindowId(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return "";
    return std::to_string(info.info.x11.window);
}
}
