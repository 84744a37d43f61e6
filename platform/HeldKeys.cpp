/*
 * Merges two views of the keyboard: SDL's state array, turned into key codes scancode by scancode,
 * and on X11 the server's own key bitmap, whose codes become SDL key codes through their symbol
 * names. Unknown keys are then dropped, and the list is sorted and deduplicated, so a key that
 * both sources report appears once.
 */
#include "platform/HeldKeys.h"

#include <algorithm>
#include <cstring>

#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace R37::Platform
{
namespace
{
// The key the X server holds under a key code, by its key symbol's name, which SDL's key names share for
// all but the modifiers.
SDL_Keycode KeyFromX(Display* display, unsigned keycode)
{
    // Group 0, level 0 gives the unshifted symbol, so a held A reads the same with or without
    // Shift.
    KeySym symbol = XkbKeycodeToKeysym(display, static_cast<KeyCode>(keycode), 0, 0);
    if (symbol == NoSymbol)
        return SDLK_UNKNOWN;
    // The X names whose SDL key differs from SDL's lookup of the same name, ISO_Level3_Shift
    // (AltGr) included, which counts as right Alt.
    static const struct
    {
        const char* xName;
        SDL_Keycode key;
    } modifiers[] = {
        {"Shift_L", SDLK_LSHIFT}, {"Shift_R", SDLK_RSHIFT}, {"Control_L", SDLK_LCTRL}, {"Control_R", SDLK_RCTRL},
        {"Alt_L", SDLK_LALT},     {"Alt_R", SDLK_RALT},     {"Super_L", SDLK_LGUI},    {"Super_R", SDLK_RGUI},
        {"Prior", SDLK_PAGEUP},   {"Next", SDLK_PAGEDOWN},  {"ISO_Level3_Shift", SDLK_RALT},
    };
    const char* name = XKeysymToString(symbol);
    if (!name)
        return SDLK_UNKNOWN;
    for (const auto& modifier : modifiers)
        if (std::strcmp(name, modifier.xName) == 0)
            return modifier.key;
    // A name SDL does not know gives SDLK_UNKNOWN, which the caller removes.
    return SDL_GetKeyFromName(name);
}
}

std::vector<SDL_Keycode> KeysHeldNow(SDL_Window* window)
{
    std::vector<SDL_Keycode> held;
    if (!window)
        return held;
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    for (int scancode = 0; scancode < count; ++scancode)
        if (state[scancode])
            held.push_back(SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode)));

    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display)
    {
        // One bit per X key code, lowest bit first: code 38 is bit 6 of byte 4. Codes below 8 are
        // never used.
        char keys[32] = {};
        XQueryKeymap(info.info.x11.display, keys);
        for (unsigned keycode = 8; keycode < 256; ++keycode)
            if (keys[keycode / 8] & (1 << (keycode % 8)))
                held.push_back(KeyFromX(info.info.x11.display, keycode));
    }
    held.erase(std::remove(held.begin(), held.end(), SDLK_UNKNOWN), held.end());
    std::sort(held.begin(), held.end());
    // unique removes only neighbouring duplicates, so the sort must come before it.
    held.erase(std::unique(held.begin(), held.end()), held.end());
    return held;
}
}
