// The real window in a real X server (Xvfb in CI): size, full screen, real key and pointer events from
// xdotool, closing, signals. Skipped where there is no X display.
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/EngineCore.h"
#include "engine/EventSystem.h"
#include "engine/InputSystem.h"
#include "engine/PlatformSystem.h"
#include "platform/Window.h"
#include "tests/support/GameDriver.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PrivateDisplay.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowTesting.h"
#include "tests/support/XWindow.h"

using namespace R37;
using namespace R37::Platform;
using R37::Testing::Xdotool;

namespace
{
// Ends a frame loop that would otherwise never stop, and says so.
class FrameLimit : public BaseSystem
{
public:
    FrameLimit() : BaseSystem("FrameLimit") {}
    void Update(float) override
    {
        // After 300 updates this clears the engine's enabled flag, which ends RunFrameLoop.
        // `reached` records that the cap stopped the loop, not the code under test, so tests that
        // expect a loop to end on its own check that it stays false.
        if (++frames >= 300)
        {
            reached = true;
            EngineCore::GetInstance().enabled = false;
        }
        // The 2 ms pause makes the 300-frame cap last at least 600 ms of wall time, which gives
        // events from the X server time to arrive before the cap ends the loop.
        SDL_Delay(2);
    }
    int frames = 0;
    bool reached = false;
};

class WindowDisplayTest : public testing::Test
{
protected:
    // The skip happens before any system is added, so a run without a display touches no engine
    // state. A test that needs a PlatformSystem with other settings resets the engine and adds a
    // fresh one, because these pointers belong to this set-up.
    void SetUp() override
    {
        if (!Testing::RealDisplayAvailable())
            GTEST_SKIP() << "no X display";
        engine.AddSystem<EventSystem>();
        input = engine.AddSystem<InputSystem>();
        platform = engine.AddSystem<PlatformSystem>();
        limit = engine.AddSystem<FrameLimit>();
    }
    void TearDown() override { Testing::ResetEngine(); }

    // Settings and isFullscreen are written before this call. The window is made inside
    // Initialize, so changes made afterwards do not shape it.
    void Start()
    {
        engine.Initialize();
        ASSERT_NE(platform->SdlWindow(), nullptr);
    }

    // Returns true once the condition has held. Window changes arrive from the server after an
    // unknown number of frames, so tests wait on a condition rather than a fixed count.
    bool FramesUntil(const std::function<bool()>& condition) { return Testing::UpdatesUntil(condition); }

    // This check does not assert, so it can serve as a wait condition. ExpectClientRect then
    // reports each mismatching value on its own.
    bool HasClientRect(int x, int y, int width, int height)
    {
        int actualX, actualY, actualWidth, actualHeight;
        GetWindowClientRect(platform->windowHandle, actualX, actualY, actualWidth, actualHeight);
        return actualX == x && actualY == y && actualWidth == width && actualHeight == height;
    }

    void ExpectClientRect(int x, int y, int width, int height)
    {
        int actualX, actualY, actualWidth, actualHeight;
        GetWindowClientRect(platform->windowHandle, actualX, actualY, actualWidth, actualHeight);
        EXPECT_EQ(actualWidth, width);
        EXPECT_EQ(actualHeight, height);
        EXPECT_EQ(actualX, x);
        EXPECT_EQ(actualY, y);
    }

    // The engine is the process-wide singleton, and the three system pointers are filled by SetUp.
    EngineCore& engine = EngineCore::GetInstance();
    InputSystem* input = nullptr;
    PlatformSystem* platform = nullptr;
    FrameLimit* limit = nullptr;
};
}

TEST_F(WindowDisplayTest, DefaultsGiveAShownGlReadyWindowOfTheConfiguredClientSize)
{
    Start();
    SDL_Window* window = platform->SdlWindow();
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    // 1024x768 and "Window Title" are what a PlatformSystem with untouched settings produces.
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Window Title");
    Uint32 flags = SDL_GetWindowFlags(window);
    EXPECT_TRUE(flags & SDL_WINDOW_SHOWN);
    EXPECT_TRUE(flags & SDL_WINDOW_OPENGL) << "the GPU back end makes its context on it";
    int major = 0;
    int profile = 0;
    // These read the GL attributes SDL holds for context creation, so they check what was
    // requested: a version 3 core profile.
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major);
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_EQ(major, 3);
    EXPECT_EQ(profile, SDL_GL_CONTEXT_PROFILE_CORE);
    EXPECT_FALSE(IsSystemCursorShown());
    EXPECT_FALSE(platform->isFullscreen);

    struct sigaction hangup = {};
    // A null new action makes sigaction only report the current SIGHUP disposition, without
    // changing it.
    sigaction(SIGHUP, nullptr, &hangup);
    EXPECT_NE(hangup.sa_handler, SIG_DFL) << "a hang-up is handled with or without the console";
}

TEST_F(WindowDisplayTest, IconComesFromTheGamesAssetsAndAMissingOneIsLogged)
{
    // The logged icon path is relative, so the working directory decides whether the icon file is
    // found.
    Testing::WorkingDirectory gameFolder(std::string(R37_SOURCE_DIR) + "/game");
    // Resource 107 is expected to load without a PlatformSystem warning, while 99 below is
    // expected to fail.
    platform->settings.iconResource = 107;
    {
        // The capture ends at the closing brace, so the second start's capture begins empty.
        Testing::LogCapture log(TraceWarning);
        Start();
        // Only our own lines: the GL driver may have its say on the error stream too.
        EXPECT_EQ(log.Text().find("[PlatformSystem]"), std::string::npos);
    }
    // Only the PlatformSystem is added back, since it alone is needed for the second start.
    Testing::ResetEngine();

    platform = engine.AddSystem<PlatformSystem>();
    platform->settings.iconResource = 99;
    Testing::LogCapture log(TraceWarning);
    Start();
    EXPECT_THAT(log.Text(), testing::HasSubstr("[PlatformSystem] Failed to load window icon \"Assets/Icons/99.png\".\n"));
}

TEST_F(WindowDisplayTest, ASizeOutsideTheWindowsBoundsIsFittedAndSaidSo)
{
    // The usable bounds are read with a short-lived video subsystem before any window exists. They
    // give the expected width when the requested width is larger than the display.
    SDL_Rect usable{};
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0) << SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    struct Case
    {
        uint32_t width, height; // as read
        int fittedWidth, fittedHeight;
    };
    // An axis that is too large is clamped to the usable bounds, and an axis that is too small is
    // raised to 320 wide or 240 high. For example, 800x0 keeps its 800 and becomes 800x240, while
    // 100x50 becomes 320x240.
    const Case cases[] = {
        {0xFFFFFFFFu, 600, usable.w, 600}, // "Window Width": -1 reads as the largest unsigned number
        {0, 600, 320, 600},
        {800, 0, 800, 240},
        {100, 50, 320, 240},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // Each case starts from a fresh engine holding only the PlatformSystem, so no earlier
        // window or setting carries over.
        Testing::ResetEngine();
        platform = engine.AddSystem<PlatformSystem>();
        platform->settings.width = c.width;
        platform->settings.height = c.height;
        Testing::LogCapture log(TraceWarning);
        Start();
        int width = 0, height = 0;
        SDL_GetWindowSize(platform->SdlWindow(), &width, &height);
        EXPECT_EQ(width, c.fittedWidth);
        EXPECT_EQ(height, c.fittedHeight);
        // The warning names the size as read, for example 4294967295x600, followed by the fitted
        // size.
        const std::string line = "[PlatformSystem] Window size " + std::to_string(c.width) + "x" +
                                 std::to_string(c.height) + " does not fit the display; using " +
                                 std::to_string(c.fittedWidth) + "x" + std::to_string(c.fittedHeight) + ".\n";
        EXPECT_THAT(log.Text(), testing::HasSubstr(line));
        // Kept: leaving full screen returns to the fitted size.
        EXPECT_EQ(platform->settings.width, uint32_t(c.fittedWidth));
        EXPECT_EQ(platform->settings.height, uint32_t(c.fittedHeight));
    }

    // Asked for later, too small or not a number: fitted the same way, and said so.
    Testing::LogCapture log(TraceWarning);
    // Both components are below the minimum, so the request gives 320x240. The floats are printed
    // as integers in the message.
    platform->SetWindowSize(Vec2{0.0f, -5.0f});
    int width = 0, height = 0;
    EXPECT_TRUE(FramesUntil([&] {
        SDL_GetWindowSize(platform->SdlWindow(), &width, &height);
        return width == 320 && height == 240;
    })) << width << "x" << height;
    EXPECT_THAT(log.Text(), testing::HasSubstr("[PlatformSystem] Window size 0x-5 does not fit the display; using "
                                               "320x240.\n"));
}

TEST_F(WindowDisplayTest, HiddenWindowRunsWithoutFocusAndReadsNoKeys)
{
    // A show command of 0 asks for a hidden window.
    platform->settings.showCommand = 0;
    Start();
    EXPECT_TRUE(SDL_GetWindowFlags(platform->SdlWindow()) & SDL_WINDOW_HIDDEN);
    // Five updates give any focus event time to arrive, and none is expected.
    for (int i = 0; i < 5; ++i)
        engine.Update(0.0f);
    EXPECT_FALSE(platform->isFocused);
    // The key goes straight into SDL's queue rather than through X. Two updates carry it through
    // the event and input systems, and the unfocused window must still leave X up.
    Testing::PushKey(SDL_KEYDOWN, SDLK_x, SDL_SCANCODE_X);
    engine.Update(0.0f);
    engine.Update(0.0f);
    EXPECT_FALSE(input->currentKeys['X']);
}

TEST_F(WindowDisplayTest, FullscreenAtStartCoversTheDisplayAndWindowedReturnsToTheTopLeft)
{
    // Set before Start, so the window is created full screen.
    platform->isFullscreen = true;
    Start();
    EXPECT_TRUE(platform->isFullscreen);
    SDL_Rect display;
    ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0);
    // The desktop-sized full screen arrives from the server asynchronously, so the test waits for
    // it.
    EXPECT_TRUE(FramesUntil([&] {
        int width, height;
        SDL_GetWindowSize(platform->SdlWindow(), &width, &height);
        return width == display.w && height == display.h;
    }));
    EXPECT_TRUE(SDL_GetWindowFlags(platform->SdlWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP);

    platform->SetFullscreen(false);
    // The wait's result is ignored here; the exact mismatch, if any, is reported by
    // ExpectClientRect below.
    FramesUntil([&] { return HasClientRect(0, 0, 1024, 768); });
    EXPECT_FALSE(SDL_GetWindowFlags(platform->SdlWindow()) & SDL_WINDOW_FULLSCREEN);
    ExpectClientRect(0, 0, 1024, 768);

    // Asking for the state it is in changes nothing: no move, no size.
    std::vector<uint32_t> geometry;
    // The hook only records Move and Size messages. After the repeated request and 20 updates,
    // none may have been seen.
    platform->messageHooks.push_back([&](WindowHandle, uint32_t message, WParam, LParam) {
        if (message == Message::Move || message == Message::Size)
            geometry.push_back(message);
        return false;
    });
    platform->SetFullscreen(false);
    for (int i = 0; i < 20; ++i)
        engine.Update(0.0f);
    EXPECT_TRUE(geometry.empty());

    // Fractional sizes are truncated, so 640.9x480.2 becomes a 640x480 client area.
    platform->SetWindowSize(Vec2{640.9f, 480.2f});
    FramesUntil([&] { return HasClientRect(0, 0, 640, 480); });
    ExpectClientRect(0, 0, 640, 480);
}

TEST_F(WindowDisplayTest, RealKeysButtonsWheelAndPointerReachTheInputState)
{
    // `command -v` exits with 0 only when xdotool is on the path.
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed";
    Start();
    // xdotool addresses the window by this X window id string.
    std::string id = Testing::XWindowId(platform->SdlWindow());
    ASSERT_FALSE(id.empty());

    // Other test processes may share the display: take the focus back before every step.
    auto step = [&](const std::string& action, const std::function<bool()>& expected) {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            Xdotool("windowfocus --sync " + id);
            Xdotool("mousemove --window " + id + " 100 50");
            if (!FramesUntil([&] { return platform->isFocused; }))
                continue;
            Xdotool(action);
            if (FramesUntil(expected))
                return true;
        }
        return false;
    };

    EXPECT_TRUE(step("keydown x", [&] { return input->IsKeyDown('X'); }));
    EXPECT_TRUE(step("keyup x", [&] { return !input->IsKeyDown('X'); }));
    EXPECT_TRUE(step("keydown ctrl", [&] { return input->IsKeyDown(VirtualKey::Control); }));
    EXPECT_TRUE(step("keyup ctrl", [&] { return !input->IsKeyDown(VirtualKey::Control); }));
    EXPECT_TRUE(step("keydown Return", [&] { return input->IsKeyDown(VirtualKey::Return); }));
    EXPECT_TRUE(step("keyup Return", [&] { return !input->IsKeyDown(VirtualKey::Return); }));
    EXPECT_TRUE(step("mousedown 3", [&] { return input->IsKeyDown(VirtualKey::RightButton); }))
        << "X's button 3 is the right button";
    EXPECT_FALSE(input->IsKeyDown(VirtualKey::MiddleButton));
    EXPECT_TRUE(step("mouseup 3", [&] { return !input->IsKeyDown(VirtualKey::RightButton); }));
    // X button 5 is a wheel notch, which reads as -1.
    EXPECT_TRUE(step("click 5", [&] { return input->wheel == -1; })) << "one notch toward the player";
    // The wheel value lasts one more frame and is 0 in the frame after that.
    engine.Update(0.0f);
    EXPECT_EQ(input->wheel, -1) << "shown through the frame after the message";
    engine.Update(0.0f);
    EXPECT_EQ(input->wheel, 0);
    // Pointer coordinates relative to the window must equal mousePosition exactly.
    EXPECT_TRUE(step("mousemove --window " + id + " 300 200", [&] {
        return input->mousePosition.x == 300.0f && input->mousePosition.y == 200.0f;
    })) << input->mousePosition.x << ", " << input->mousePosition.y;
}

TEST_F(WindowDisplayTest, ClosingTheWindowEndsTheLoopAfterTheFrame)
{
    Start();
    // The close event is queued before the loop starts, so the first frame's update sees it.
    Testing::PushWindowEvent(SDL_WINDOWEVENT_CLOSE, SDL_GetWindowID(platform->SdlWindow()));
    FrameTimer timer;
    engine.RunFrameLoop(timer);
    EXPECT_FALSE(limit->reached);
    EXPECT_EQ(limit->frames, 1) << "the frame of the close completes, no further one runs";
    EXPECT_NE(platform->SdlWindow(), nullptr) << "the window lives until Exit";
}

// With the shipped settings (no debug console) a hang-up, Ctrl+C or a terminate each end the loop
// after the frame, so the saves are written; Exit gives the signals back.
TEST_F(WindowDisplayTest, StopSignalsEndTheLoopAndExitRestoresThem)
{
    const int signals[] = {SIGHUP, SIGINT, SIGTERM};
    // The handlers are recorded before Start, so the comparison after Exit is against the state
    // before the engine touched them.
    struct sigaction before[3] = {};
    for (int i = 0; i < 3; ++i)
        sigaction(signals[i], nullptr, &before[i]);
    Start();
    for (int signal : signals)
    {
        // raise returns only after the handler has run. Resetting frames and enabled before each
        // loop isolates each signal: exactly one frame must run.
        std::raise(signal);
        limit->frames = 0;
        engine.enabled = true;
        FrameTimer timer;
        engine.RunFrameLoop(timer);
        EXPECT_FALSE(limit->reached) << signal;
        EXPECT_EQ(limit->frames, 1) << signal;
    }

    // Exit is expected to put back every handler recorded above.
    engine.Exit();
    for (int i = 0; i < 3; ++i)
    {
        struct sigaction after = {};
        sigaction(signals[i], nullptr, &after);
        EXPECT_EQ(after.sa_handler, before[i].sa_handler) << signals[i];
    }
}
