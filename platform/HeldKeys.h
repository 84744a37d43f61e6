// HeldKeys: the keys held down right now on the keyboard itself, as the window system knows them.
// SDL forgets every key when the window loses focus, and on return reports only the modifiers that are
// still held; a letter held all the while comes back as fresh presses once the keyboard's repeat starts.
#pragma once

#include <vector>

#include <SDL.h>

namespace R37::Platform
{
// Keys held now: the X server's own key map where the window is an X11 window, together with what SDL
// believes is down; sorted, each once. Empty without a window.
std::vector<SDL_Keycode> KeysHeldNow(SDL_Window* window);
}
