// PlatformSystem: owns the game's one window. Creates it, pumps its messages once a frame through the
// window procedure and its hooks, follows focus (sending "Pause" on focus loss while a pause screen
// asks for it), switches full screen and watches the debug console's close.
// Every window call goes through platform/Window.h; the graphics back end makes its GPU context on
// SdlWindow() after this system's Initialize.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/BaseSystem.h"
#include "engine/MathTypes.h"
#include "platform/WindowMessages.h"

struct SDL_Window;
union SDL_Event;

namespace R37
{
namespace Platform
{
struct Window;
}

using WindowHandle = Platform::Window*;

// Answers whether it handled the message. Hooks run in the order they were appended.
using WindowMessageHook =
    std::function<bool(WindowHandle window, uint32_t message, Platform::WParam wParam, Platform::LParam lParam)>;

struct WindowSettings
{
    uint32_t width = 1024;  // client size in pixels
    uint32_t height = 768;
    int32_t showCommand = 1; // 1 shown, 0 created hidden
    uint32_t windowStyle = 0x00CF0000; // framed and resizable; carried for the entry point's defaults
    std::string title = "Window Title";
    int32_t iconResource = 0; // 0: none; else the image "Assets/Icons/<number>.png"
    bool debugConsole = false; // the terminal we run in; its hang-up stops the game
};

class PlatformSystem : public BaseSystem
{
public:
    PlatformSystem();
    ~PlatformSystem() override;

    void Read(Stream& stream) override;
    void Initialize() override;
    void Update(float dt) override;
    void Exit() override;

    // Nothing happens when already in that state. Windowed returns to the configured size at (0, 0).
    void SetFullscreen(bool fullscreen);
    // Outer size (frame included) where the window manager reports the frame, else client size;
    // truncated to whole pixels and fitted between 320x240 and the display; the top-left corner stays.
    void SetWindowSize(Vec2 size);

    // Runs every hook, then the procedure's own rules; only the last hook's answer decides whether
    // the default procedure runs, except that a close always goes on to stop the game.
    static Platform::LResult WndProc(WindowHandle window, uint32_t message, Platform::WParam wParam,
                                     Platform::LParam lParam);
    // What the window system does with a message nobody handled: a close destroys the window (and so
    // quits), Alt+F4 asks to close.
    static Platform::LResult DefaultWindowProc(WindowHandle window, uint32_t message, Platform::WParam wParam,
                                               Platform::LParam lParam);
    // The debug console's events; answers whether it handled one. Closing stops the game.
    static bool ConsoleCtrlHandler(uint32_t controlType);
    static constexpr uint32_t ConsoleCloseEvent = 2;

    // For the GPU back end and the editor; null before Initialize and after Exit.
    SDL_Window* SdlWindow() const;
    // The SDL event behind the message being dispatched; null outside a dispatch and for messages the
    // procedure makes up itself (the editor's back end reads it).
    const SDL_Event* CurrentNativeEvent() const;
    // Whether the window has keyboard focus as of the last pump.
    bool IsWindowActive() const;
    // Whether nothing of the window can be seen, as of the last pump: minimised, or hidden.
    bool IsWindowMinimized() const;
    bool IsWindowHidden() const;

    WindowSettings settings;
    WindowHandle windowHandle = nullptr; // owned; set by Initialize
    bool isResizing = false;
    bool isFullscreen = false;     // "Fullscreen"
    bool pauseOnFocusLoss = false; // set by the pause screen while it exists
    bool isFocused = false;        // focus at the last Update
    std::vector<WindowMessageHook> messageHooks;

private:
    void SendPause();
};
}
