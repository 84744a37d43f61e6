#include "platform/Window.h"

#include "platform/GpuDevice.h"

#include <algorithm>

#include "platform/HeldKeys.h"
#include "platform/MessageTranslator.h"
#include "platform/TextureLoader.h"

namespace R37::Platform
{
namespace
{
// The thread's posted quit, handed out once the queue is empty. Not an SDL event: SDL stops a poll
// loop at the events queued when it began, and a quit posted during the pump must end this frame.
bool quitPosted = false;

// SDL's drivers that show nothing. SDL takes the offscreen one when no real display answers; a game
// started there (over ssh, say) would run unseen for ever, so either is used only when asked for by name.
const char* const unseenDrivers[] = {"offscreen", "dummy"};

bool Named(const char* driver, const char* list)
{
    // A comma-separated list, matched without regard to case as SDL matches it.
    const size_t length = SDL_strlen(driver);
    for (const char* name = list; name && *name;)
    {
        const char* end = SDL_strchr(name, ',');
        const size_t nameLength = end ? size_t(end - name) : SDL_strlen(name);
        if (nameLength == length && SDL_strncasecmp(name, driver, length) == 0)
            return true;
        name = end ? end + 1 : nullptr;
    }
    return false;
}

std::string Variable(const char* name)
{
    const char* value = SDL_getenv(name);
    return std::string(name) + (value ? "=\"" + std::string(value) + "\"" : std::string(" unset"));
}

// Why the driver SDL chose cannot show the window; empty when it can.
std::string UnseenReason()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver)
        return "";
    for (const char* unseen : unseenDrivers)
    {
        if (SDL_strcmp(driver, unseen) != 0)
            continue;
        const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER);
        if (named && Named(driver, named))
            return "";
        return "no display (X11 or Wayland) to show it on: " + Variable("DISPLAY") + ", " +
               Variable("WAYLAND_DISPLAY") + ", " + Variable("SDL_VIDEODRIVER") + "; SDL found only its \"" +
               driver + "\" driver.";
    }
    return "";
}
}

Window* CreateGameWindow(WindowDescription& description, std::string& error)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        error = SDL_GetError();
        return nullptr;
    }
    error = UnseenReason();
    if (!error.empty())
    {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // A window larger than the display takes seconds a frame to draw and cannot be seen whole anyway.
    FitToUsableDisplay(nullptr, description.width, description.height);
    // The context attributes choose the X11 visual, so they must be set before the window exists.
    SetGpuWindowAttributes();
    // A game in the background stays where it is; leaving it is the player's choice, not ours.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | (description.shown ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
    SDL_Window* sdlWindow = SDL_CreateWindow(description.title.c_str(), SDL_WINDOWPOS_UNDEFINED,
                                             SDL_WINDOWPOS_UNDEFINED, description.width, description.height, flags);
    if (!sdlWindow)
    {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    Window* window = new Window;
    window->sdlWindow = sdlWindow;
    window->hasInputFocus = (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_INPUT_FOCUS) != 0;
    return window;
}

void DestroyGameWindow(Window* window)
{
    if (!window)
        return;
    if (window->sdlWindow)
    {
        SDL_DestroyWindow(window->sdlWindow);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    delete window;
}

namespace
{
bool IsHeldOver(const Window* window, SDL_Keycode key)
{
    return std::find(window->heldOver.begin(), window->heldOver.end(), key) != window->heldOver.end();
}

// A held-over key let go before the keyboard's repeat began was never down for SDL, so SDL drops its
// release: without this its next real press would pass for a repeat. Asked once the queue is drained, so
// the events queued before the release are taken as they came.
void DropReleasedHeldOver(Window* window)
{
    if (window->heldOver.empty())
        return;
    const std::vector<SDL_Keycode> held = KeysHeldNow(window->sdlWindow);
    auto released = [&held](SDL_Keycode key) { return !std::binary_search(held.begin(), held.end(), key); };
    window->heldOver.erase(std::remove_if(window->heldOver.begin(), window->heldOver.end(), released),
                           window->heldOver.end());
}

// A key-up for a key held since before the focus came back; made here, so it carries no SDL event.
bool NextDueRelease(Window* window, WindowMessage& message)
{
    while (!window->releasesDue.empty())
    {
        SDL_Event release{};
        release.type = SDL_KEYUP;
        release.key.type = SDL_KEYUP;
        release.key.state = SDL_RELEASED;
        release.key.keysym.sym = window->releasesDue.back();
        release.key.keysym.scancode = SDL_GetScancodeFromKey(release.key.keysym.sym);
        window->releasesDue.pop_back();
        if (TranslateEvent(release, message))
        {
            window->currentEvent = nullptr;
            return true;
        }
    }
    return false;
}
}

bool NextMessage(Window* window, WindowMessage& message)
{
    if (window && NextDueRelease(window, message))
        return true;
    SDL_Event event;
    while (SDL_PollEvent(&event))
    {
        if (event.type == SDL_QUIT)
        {
            message = WindowMessage();
            message.id = Message::Quit;
            return true;
        }
        if (window && event.type == SDL_WINDOWEVENT)
        {
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            {
                window->hasInputFocus = true;
                window->heldOver = KeysHeldNow(window->sdlWindow);
                window->releasesDue = window->heldOver;
            }
            else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            {
                window->hasInputFocus = false;
                window->heldOver.clear();
                window->releasesDue.clear();
            }
        }
        const bool isKey = event.type == SDL_KEYDOWN || event.type == SDL_KEYUP;
        if (window && isKey && IsHeldOver(window, event.key.keysym.sym))
        {
            if (event.type == SDL_KEYDOWN)
                continue; // the keyboard repeating a key held since before the focus came back
            window->heldOver.erase(std::find(window->heldOver.begin(), window->heldOver.end(), event.key.keysym.sym));
        }
        if (!TranslateEvent(event, message))
            continue;
        if (window)
        {
            window->event = event;
            window->currentEvent = &window->event;
        }
        return true;
    }
    if (window)
        DropReleasedHeldOver(window);
    if (quitPosted)
    {
        quitPosted = false;
        message = WindowMessage();
        message.id = Message::Quit;
        return true;
    }
    return false;
}

void EndDispatch(Window* window)
{
    if (window)
        window->currentEvent = nullptr;
}

void PostQuit()
{
    quitPosted = true;
}

bool QuitOrCloseQueued()
{
    if (quitPosted)
        return true;
    if (!SDL_WasInit(SDL_INIT_EVENTS))
        return false;
    SDL_PumpEvents();
    if (SDL_HasEvent(SDL_QUIT))
        return true;
    // A close waits behind whatever else happened to the window; more than this many window events
    // queued in a few tens of milliseconds is no window in use.
    SDL_Event events[128];
    const int count = SDL_PeepEvents(events, 128, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int i = 0; i < count; ++i)
        if (events[i].window.event == SDL_WINDOWEVENT_CLOSE)
            return true;
    return false;
}

bool HasInputFocus(const Window* window)
{
    return window && window->hasInputFocus;
}

bool IsWindowMinimized(const Window* window)
{
    return window && window->sdlWindow && (SDL_GetWindowFlags(window->sdlWindow) & SDL_WINDOW_MINIMIZED);
}

bool IsWindowHidden(const Window* window)
{
    return window && window->sdlWindow && (SDL_GetWindowFlags(window->sdlWindow) & SDL_WINDOW_HIDDEN);
}

void ShowWindow(Window* window, bool shown)
{
    if (!window || !window->sdlWindow)
        return;
    if (shown)
        SDL_ShowWindow(window->sdlWindow);
    else
        SDL_HideWindow(window->sdlWindow);
}

void SetWindowFullscreen(Window* window, bool fullscreen)
{
    if (!window || !window->sdlWindow)
        return;
    // Desktop fullscreen keeps the display's mode and takes the display the window is on, at its origin.
    SDL_SetWindowFullscreen(window->sdlWindow, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void PlaceWindow(Window* window, int x, int y, int width, int height)
{
    if (!window || !window->sdlWindow)
        return;
    if (SDL_GetWindowFlags(window->sdlWindow) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))
        SDL_RestoreWindow(window->sdlWindow);
    SDL_SetWindowSize(window->sdlWindow, width, height);
    SDL_SetWindowPosition(window->sdlWindow, x, y);
}

void SetWindowClientSize(Window* window, int width, int height)
{
    if (!window || !window->sdlWindow)
        return;
    // A maximised window would ignore the new size.
    if (SDL_GetWindowFlags(window->sdlWindow) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))
        SDL_RestoreWindow(window->sdlWindow);
    SDL_SetWindowSize(window->sdlWindow, width, height);
}

void SetWindowOuterSize(Window* window, int width, int height)
{
    if (!window || !window->sdlWindow)
        return;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window->sdlWindow, &top, &left, &bottom, &right) == 0)
    {
        width -= left + right;
        height -= top + bottom;
    }
    FitToUsableDisplay(window, width, height);
    SetWindowClientSize(window, width < 1 ? 1 : width, height < 1 ? 1 : height);
}

bool FitToUsableDisplay(const Window* window, int& width, int& height)
{
    int display = 0;
    if (window && window->sdlWindow)
        display = SDL_GetWindowDisplayIndex(window->sdlWindow);
    SDL_Rect usable{};
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w < 1 || usable.h < 1)
        return false;
    width = width > usable.w ? usable.w : width;
    height = height > usable.h ? usable.h : height;
    return true;
}

void GetWindowClientRect(const Window* window, int& x, int& y, int& width, int& height)
{
    x = y = width = height = 0;
    if (!window || !window->sdlWindow)
        return;
    SDL_GetWindowPosition(window->sdlWindow, &x, &y);
    SDL_GetWindowSize(window->sdlWindow, &width, &height);
}

bool GetCursorClientPosition(const Window* window, int& x, int& y)
{
    if (!window || !window->sdlWindow)
        return false;
    // Over the window SDL follows every motion event; X11's global query is cached by SDL and can
    // lag, so it serves only while the pointer is elsewhere.
    if (SDL_GetMouseFocus() == window->sdlWindow)
    {
        SDL_GetMouseState(&x, &y);
        return true;
    }
    SDL_GetGlobalMouseState(&x, &y);
    int windowX = 0;
    int windowY = 0;
    SDL_GetWindowPosition(window->sdlWindow, &windowX, &windowY);
    x -= windowX;
    y -= windowY;
    return true;
}

void ShowSystemCursor(bool shown)
{
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

bool IsSystemCursorShown()
{
    return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
}

bool SetWindowIconFromFile(Window* window, const std::string& path, std::string& error)
{
    if (!window || !window->sdlWindow)
    {
        error = "no window";
        return false;
    }
    DecodedImage image;
    if (!DecodeImageFile(path, image, error))
        return false;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(image.pixels.data(), image.width, image.height, 32,
                                                              image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface)
    {
        SDL_SetWindowIcon(window->sdlWindow, surface); // SDL copies the pixels
        SDL_FreeSurface(surface);
    }
    else
    {
        error = SDL_GetError();
    }
    return surface != nullptr;
}
}
