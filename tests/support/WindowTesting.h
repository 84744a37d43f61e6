// Test helpers for the window and input: SDL's event queue without a display, events pushed into it,
// a stand-in window with no SDL window behind it, and the check for a real X display.
#pragma once

#include <cstdlib>
#include <cstring>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/EngineCore.h"
#include "platform/Window.h"

namespace R37::Testing
{
// True under a real X server (Xvfb in CI). Without one SDL falls back to its offscreen driver, which
// shows nothing and delivers no input (the game refuses it unless SDL_VIDEODRIVER names it), so display
// tests skip there. A display that is named but cannot be opened is a failure, with SDL's reason, not a
// reason to skip.
inline bool RealDisplayAvailable()
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        ADD_FAILURE() << "SDL's video on display " << display << ": " << SDL_GetError();
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    bool x11 = driver && std::strcmp(driver, "x11") == 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return x11;
}

// SDL's event queue for the length of a test, empty at both ends.
class EventQueue
{
public:
    EventQueue()
    {
        SDL_InitSubSystem(SDL_INIT_EVENTS);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    ~EventQueue()
    {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;
};

inline void PushKey(Uint32 type, SDL_Keycode symbol, SDL_Scancode scancode, Uint16 modifiers = KMOD_NONE)
{
    SDL_Event event{};
    event.type = type;
    event.key.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = symbol;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = modifiers;
    SDL_PushEvent(&event);
}

inline void PushWindowEvent(Uint8 windowEvent, Uint32 windowId = 0)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.type = SDL_WINDOWEVENT;
    event.window.event = windowEvent;
    event.window.windowID = windowId;
    SDL_PushEvent(&event);
}

// Owned by the PlatformSystem it is given to, which frees it in Exit.
inline Platform::Window* StandInWindow(bool focused)
{
    Platform::Window* window = new Platform::Window;
    window->hasInputFocus = focused;
    return window;
}

// Every system exits and is deleted; the running flag, the exit status and the frame-time reset go back
// to their start (a world started without a scene ends with nothing to play, which the saves heed).
inline void ResetEngine()
{
    EngineCore& engine = EngineCore::GetInstance();
    engine.Exit();
    engine.enabled = true;
    engine.exitStatus = 0;
    engine.resetFrameTime = false;
}
}
