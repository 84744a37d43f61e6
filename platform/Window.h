// Window: the game's one window over SDL2. Creates it as an OpenGL window (the GPU layer makes its
// context on it), pumps SDL's events as window messages, follows focus, switches full screen, places and
// sizes it, hides the cursor and sets the icon. Knows nothing of the engine.
// Sizes are client sizes: SDL sizes the drawable area, not the frame around it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <SDL.h>

#include "platform/WindowMessages.h"

namespace R37::Platform
{
// The back end's handles. One per window; created by CreateGameWindow, freed by DestroyGameWindow.
struct Window
{
    SDL_Window* sdlWindow = nullptr; // owned; the GPU layer makes its context on it
    bool hasInputFocus = false;      // followed from focus events, so injected events count too
    // The SDL event behind the message being dispatched; null for messages made up by the procedure.
    const SDL_Event* currentEvent = nullptr;
    SDL_Event event{};               // storage behind currentEvent
    // Keys held on the keyboard when the focus came back: their presses are the keyboard's repeat, not
    // new presses, until they are released (by a key-up, or once the keyboard shows them up). Each first
    // reads as released.
    std::vector<SDL_Keycode> heldOver;
    std::vector<SDL_Keycode> releasesDue;
};

struct WindowDescription
{
    std::string title;
    int width = 1024;
    int height = 768;
    bool shown = true;
};

// Starts SDL's video (counted: each success needs one DestroyGameWindow) and creates the window with
// an OpenGL 3.3 core, double-buffered RGBA8 context requested. Null, with SDL's reason, on failure; also
// where SDL found no display and fell back to a driver that shows nothing (offscreen or dummy) that
// SDL_VIDEODRIVER does not name, with the variables looked at. The size is first fitted to the usable
// area of the primary display; description holds the size used.
Window* CreateGameWindow(WindowDescription& description, std::string& error);
// Null is allowed. The GPU context made on the window must be gone before.
void DestroyGameWindow(Window* window);

// The next window message of the thread's queue; false when the queue is empty. SDL_QUIT and a posted
// quit give Message::Quit, which is for the pump itself, not for the window procedure. Works without a
// window (events of SDL's event queue only). Keys held when the focus returns read as up until pressed
// again: a key-up message for each follows the focus message, and their repeats are dropped.
bool NextMessage(Window* window, WindowMessage& message);
// Ends the dispatch of the message NextMessage gave: currentEvent goes back to null.
void EndDispatch(Window* window);
// Asks the pump for a Message::Quit once the queue is empty, in this pump if one is running.
void PostQuit();
// Whether a quit (SDL's or a posted one) or a window's close waits in the queue. SDL's events are pumped
// and peeked, not taken: the next NextMessage still gets every one, in order.
bool QuitOrCloseQueued();

bool HasInputFocus(const Window* window);
void ShowWindow(Window* window, bool shown);
// As of the last pump: minimised (iconified), or hidden (created hidden, hidden, or unmapped by the window
// manager). False without a window.
bool IsWindowMinimized(const Window* window);
bool IsWindowHidden(const Window* window);

// Fullscreen covers the whole display holding the window, with no frame.
void SetWindowFullscreen(Window* window, bool fullscreen);
// Client origin on the screen and client size, in pixels.
void PlaceWindow(Window* window, int x, int y, int width, int height);
void SetWindowClientSize(Window* window, int width, int height);
// The window with its frame is this size where the window manager reports the frame's extents; with no
// frame reported (no window manager) the client area is. Fitted to the display's usable area.
void SetWindowOuterSize(Window* window, int width, int height);
// Shrinks a size to the usable area (work area) of the display holding the window, or of the primary
// display without one. Needs SDL's video started; false, leaving the size, when the area is unknown.
bool FitToUsableDisplay(const Window* window, int& width, int& height);
void GetWindowClientRect(const Window* window, int& x, int& y, int& width, int& height);

// The cursor position relative to the window's client origin, wherever the cursor is; false without
// a window.
bool GetCursorClientPosition(const Window* window, int& x, int& y);
void ShowSystemCursor(bool shown);
bool IsSystemCursorShown();

// Loads a PNG and makes it the window's icon; false, with the reason, when the file cannot be read.
bool SetWindowIconFromFile(Window* window, const std::string& path, std::string& error);
}
