#include "engine/PlatformSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

#include "engine/EngineCore.h"
#include "engine/EventSystem.h"
#include "engine/GenericEvent.h"
#include "engine/Stream.h"
#include "engine/TraceSystem.h"
#include "platform/ConsoleSignals.h"
#include "platform/FrameAllocator.h"
#include "platform/Window.h"

namespace R37
{
using namespace Platform;

namespace
{
// A window smaller than this has no room for the menus or the HUD; one larger than the largest side is
// beyond what the GPU draws. Sizes outside are fitted, and said so, like one larger than the display.
constexpr int smallestWidth = 320;
constexpr int smallestHeight = 240;
constexpr int largestSide = 16384;

// Whole pixels from a float, truncated; out-of-range and NaN sizes become the nearest sane size.
int ToPixels(float value, int smallest)
{
    if (!(value >= float(smallest)))
        return smallest;
    return value >= float(largestSide) ? largestSide : int(value);
}

int ToPixels(uint32_t value, int smallest)
{
    return int(std::clamp<uint32_t>(value, uint32_t(smallest), uint32_t(largestSide)));
}

// The size as asked for: whole numbers as they are, a float as the stream writes it (0, -5, 640.5, nan).
template <typename Size>
std::string SizeText(Size width, Size height)
{
    std::ostringstream text;
    text << width << "x" << height;
    return text.str();
}

void LogFitted(const std::string& asked, int fittedWidth, int fittedHeight)
{
    Trace(2) << "[PlatformSystem] Window size " << asked << " does not fit the display; using " << fittedWidth << "x"
             << fittedHeight << ".\n";
}
}

PlatformSystem::PlatformSystem() : BaseSystem("PlatformSystem") {}

PlatformSystem::~PlatformSystem()
{
    DestroyGameWindow(windowHandle);
}

void PlatformSystem::Read(Stream& stream)
{
    stream.Read("Fullscreen", isFullscreen);
    stream.Read("Window Width", settings.width);
    stream.Read("Window Height", settings.height);
    bool show = true;
    if (stream.Read("Show Window", show))
        settings.showCommand = show ? 1 : 0;
    stream.Read("Window Title", settings.title);
    stream.Read("Debug Console", settings.debugConsole);
}

void PlatformSystem::Initialize()
{
    // Always, console or not: a hang-up, Ctrl+C or a terminate ends the loop so the saves are written.
    InstallStopSignalHandlers();

    WindowDescription description;
    description.title = settings.title;
    description.width = ToPixels(settings.width, smallestWidth);
    description.height = ToPixels(settings.height, smallestHeight);
    description.shown = settings.showCommand != 0;
    std::string error;
    KeepFrameMemory();
    windowHandle = CreateGameWindow(description, error);
    if (!windowHandle)
    {
        Trace(3) << "[PlatformSystem] Failed to create the window: " << error << "\n";
        std::abort(); // a game without its window cannot do anything useful
    }
    if (uint32_t(description.width) != settings.width || uint32_t(description.height) != settings.height)
    {
        // Kept, so that leaving full screen returns to the size that fits.
        LogFitted(SizeText(settings.width, settings.height), description.width, description.height);
        settings.width = uint32_t(description.width);
        settings.height = uint32_t(description.height);
    }

    if (settings.iconResource != 0)
    {
        std::string iconPath = "Assets/Icons/" + std::to_string(settings.iconResource) + ".png";
        if (!SetWindowIconFromFile(windowHandle, iconPath, error))
            Trace(2) << "[PlatformSystem] Failed to load window icon \"" << iconPath << "\".\n";
    }

    // Read as the wish; clearing it first makes the switch really happen.
    if (isFullscreen)
    {
        isFullscreen = false;
        SetFullscreen(true);
    }
    ShowSystemCursor(false);
}

void PlatformSystem::Update(float)
{
    EngineCore& engine = EngineCore::GetInstance();
    if (TakeStopRequest())
        ConsoleCtrlHandler(ConsoleCloseEvent);

    WindowMessage message;
    while (NextMessage(windowHandle, message))
    {
        // A quit stops the game after this frame; the rest of the queue is still delivered.
        if (message.id == Message::Quit)
        {
            engine.enabled = false;
            continue;
        }
        WndProc(windowHandle, message.id, message.wParam, message.lParam);
        EndDispatch(windowHandle);
    }

    bool focused = HasInputFocus(windowHandle);
    if (focused != isFocused)
    {
        isFocused = focused;
        if (!focused && pauseOnFocusLoss)
            SendPause();
    }
}

void PlatformSystem::Exit()
{
    messageHooks.clear();
    // Every system created after this one, the GPU context's owner included, has exited already.
    DestroyGameWindow(windowHandle);
    windowHandle = nullptr;
    RemoveStopSignalHandlers();
}

void PlatformSystem::SetFullscreen(bool fullscreen)
{
    if (fullscreen == isFullscreen)
        return;
    isFullscreen = fullscreen;
    if (fullscreen)
    {
        ShowWindow(windowHandle, true);
        SetWindowFullscreen(windowHandle, true);
        return;
    }
    SetWindowFullscreen(windowHandle, false);
    PlaceWindow(windowHandle, 0, 0, ToPixels(settings.width, smallestWidth), ToPixels(settings.height, smallestHeight));
    ShowWindow(windowHandle, true);
}

void PlatformSystem::SetWindowSize(Vec2 size)
{
    const int width = ToPixels(size.x, smallestWidth);
    const int height = ToPixels(size.y, smallestHeight);
    if (float(width) != std::trunc(size.x) || float(height) != std::trunc(size.y))
        LogFitted(SizeText(size.x, size.y), width, height);
    SetWindowOuterSize(windowHandle, width, height);
    ShowWindow(windowHandle, true);
}

LResult PlatformSystem::WndProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    EngineCore& engine = EngineCore::GetInstance();
    PlatformSystem* platform = engine.GetSystem<PlatformSystem>();
    if (!platform)
        return 0;

    bool handled = false;
    // By index and by copy: a hook may append another hook while it runs.
    for (size_t i = 0; i < platform->messageHooks.size(); ++i)
    {
        WindowMessageHook hook = platform->messageHooks[i];
        if (hook)
            handled = hook(window, message, wParam, lParam);
    }

    switch (message)
    {
    case Message::Destroy:
        PostQuit();
        return 0;
    case Message::Move:
        engine.resetFrameTime = true; // the time spent moving is no game time
        engine.displayChanged = true; // it may have crossed to another display
        return 0;
    case Message::DisplayChange:
        engine.displayChanged = true;
        return handled ? 0 : DefaultWindowProc(window, message, wParam, lParam);
    case Message::Size:
        // No modal sizing loop here to report the drag: every size change zeroes the next frame's time.
        engine.resetFrameTime = true;
        return handled ? 0 : DefaultWindowProc(window, message, wParam, lParam);
    case Message::Sizing:
        platform->isResizing = true;
        engine.resetFrameTime = true;
        return 0;
    case Message::ExitSizeMove:
        platform->isResizing = false;
        return 0;
    case Message::Close:
        // A hook that claims every message (the editor's) must not keep the player from closing.
        return DefaultWindowProc(window, message, wParam, lParam);
    default:
        return handled ? 0 : DefaultWindowProc(window, message, wParam, lParam);
    }
}

LResult PlatformSystem::DefaultWindowProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    uint32_t followUp = 0;
    if (message == Message::Close)
        followUp = Message::Destroy; // the window itself is destroyed in Exit: this frame still draws
    else if (message == Message::SysKeyDown && wParam == VirtualKey::F4 && (lParam & KeyAltHeld))
        followUp = Message::Close;
    if (followUp == 0)
        return 0;

    // The follow-up is made up here and carries no SDL event.
    const SDL_Event* nativeEvent = window ? window->currentEvent : nullptr;
    if (window)
        window->currentEvent = nullptr;
    WndProc(window, followUp, 0, 0);
    if (window)
        window->currentEvent = nativeEvent;
    return 0;
}

bool PlatformSystem::ConsoleCtrlHandler(uint32_t controlType)
{
    if (controlType != ConsoleCloseEvent)
        return false;
    EngineCore::GetInstance().enabled = false;
    return true;
}

SDL_Window* PlatformSystem::SdlWindow() const
{
    return windowHandle ? windowHandle->sdlWindow : nullptr;
}

const SDL_Event* PlatformSystem::CurrentNativeEvent() const
{
    return windowHandle ? windowHandle->currentEvent : nullptr;
}

bool PlatformSystem::IsWindowActive() const
{
    return HasInputFocus(windowHandle);
}

bool PlatformSystem::IsWindowMinimized() const
{
    return Platform::IsWindowMinimized(windowHandle);
}

bool PlatformSystem::IsWindowHidden() const
{
    return Platform::IsWindowHidden(windowHandle);
}

void PlatformSystem::SendPause()
{
    EventSystem* events = EngineCore::GetInstance().GetSystem<EventSystem>();
    if (!events)
        return;
    GenericEvent pause("Pause", this);
    events->Send(&pause);
}
}
