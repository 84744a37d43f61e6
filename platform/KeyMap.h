// KeyMap: SDL keys onto the desktop virtual-key codes the game's data and code use. Letters and digits
// follow the keyboard layout (the key symbol), like desktop key codes do; every other key, and letters
// of layouts without Latin symbols, follow the physical key (the scancode).
#pragma once

#include <cstdint>

#include <SDL.h>

namespace R37::Platform
{
// The virtual-key code of a key; 0 for keys the game has no code for (they produce no message).
uint8_t VirtualKeyFromSdl(SDL_Keycode symbol, SDL_Scancode scancode);
}
