// The game's window under a real window manager (openbox on an X server of the test's own): frames,
// focus moving to another program and back, maximise, minimise and resizes from outside.
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/EngineCore.h"
#include "engine/EventSystem.h"
#include "engine/InputSystem.h"
#include "engine/PlatformSystem.h"
#include "engine/graphics/GraphicsSystem.h"
#include "platform/Window.h"
#include "tests/support/GameDriver.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PrivateDisplay.h"
#include "tests/support/WindowTesting.h"
#include "tests/support/XWindow.h"

using namespace R37;
using namespace R37::Platform;
using R37::Testing::Xdotool;

namespace
{
class WindowManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        if (!display.Start(true, error))
            GTEST_SKIP() << error;
        engine.AddSystem<EventSystem>();
        input = engine.AddSystem<InputSystem>();
        platform = engine.AddSystem<PlatformSystem>();
    }
    void TearDown() override
    {
        Testing::ResetEngine();
        StopOtherProgram();
    }

    void Start()
    {
        {
            Testing::LogCapture quiet(TraceError); // no default font here
            engine.Initialize();
        }
        ASSERT_NE(platform->SdlWindow(), nullptr);
        id = Testing::XWindowId(platform->SdlWindow());
        ASSERT_FALSE(id.empty());
    }

    bool FramesUntil(const std::function<bool()>& condition) { return Testing::UpdatesUntil(condition); }

    // Another program with a window of its own, which takes the focus when activated. Forked before this
    // process starts SDL's video, so the two never share a connection to the server.
    void StartOtherProgram()
    {
        other = fork();
        if (other == 0)
        {
            if (SDL_Init(SDL_INIT_VIDEO) != 0)
            {
                std::fprintf(stderr, "the other program's video: %s\n", SDL_GetError());
                _exit(1);
            }
            SDL_Window* window = SDL_CreateWindow("Other Program", 50, 50, 300, 200, SDL_WINDOW_SHOWN);
            (void)window;
            for (;;)
            {
                SDL_Event event;
                while (SDL_PollEvent(&event))
                {
                }
                SDL_Delay(5);
            }
        }
    }
    // Focus goes to the other program, these keys (xdotool's names) go down there, and the focus comes
    // back to the game with them still held.
    void BackToTheGameHolding(const std::vector<std::string>& keys)
    {
        std::string otherId;
        for (int attempt = 0; attempt < 400 && otherId.empty(); ++attempt)
        {
            FILE* search = popen("xdotool search --name 'Other Program' 2>/dev/null", "r");
            char line[64] = {};
            if (search && fgets(line, sizeof line, search))
                otherId = std::string(line, strcspn(line, "\n"));
            if (search)
                pclose(search);
            SDL_Delay(25);
        }
        ASSERT_FALSE(otherId.empty()) << "the other program's window";

        ASSERT_TRUE(Xdotool("windowactivate --sync " + id));
        ASSERT_TRUE(FramesUntil([&] { return platform->isFocused; }));
        ASSERT_TRUE(Xdotool("windowactivate --sync " + otherId));
        ASSERT_TRUE(FramesUntil([&] { return !platform->isFocused; }));
        for (const std::string& key : keys)
            ASSERT_TRUE(Xdotool("keydown " + key));
        ASSERT_TRUE(Xdotool("windowactivate --sync " + id));
        ASSERT_TRUE(FramesUntil([&] { return platform->isFocused; }));
    }
    void StopOtherProgram()
    {
        if (other <= 0)
            return;
        kill(other, SIGKILL);
        int status = 0;
        waitpid(other, &status, 0);
        other = -1;
    }

    Testing::PrivateDisplay display;
    EngineCore& engine = EngineCore::GetInstance();
    InputSystem* input = nullptr;
    PlatformSystem* platform = nullptr;
    std::string id;
    pid_t other = -1;
};
}

TEST_F(WindowManagerTest, KeysHeldWhenFocusReturnsDoNotReadAsDown)
{
    StartOtherProgram();
    Start();
    ASSERT_NO_FATAL_FAILURE(BackToTheGameHolding({"ctrl", "w"}));
    bool ctrlSeen = false;
    bool wSeen = false;
    // Long enough for the keyboard's repeat to start.
    for (int i = 0; i < 150; ++i)
    {
        engine.Update(0.0f);
        ctrlSeen = ctrlSeen || input->IsKeyDown(VirtualKey::Control);
        wSeen = wSeen || input->IsKeyDown('W');
        SDL_Delay(10);
    }
    EXPECT_FALSE(ctrlSeen) << "a modifier held since before the focus came back";
    EXPECT_FALSE(wSeen) << "a key held since before the focus came back";

    // Released and pressed again: it reads as down.
    ASSERT_TRUE(Xdotool("keyup w"));
    ASSERT_TRUE(Xdotool("keyup ctrl"));
    ASSERT_TRUE(Xdotool("keydown w"));
    EXPECT_TRUE(FramesUntil([&] { return input->IsKeyDown('W'); }));
    ASSERT_TRUE(Xdotool("keyup w"));
    EXPECT_TRUE(FramesUntil([&] { return !input->IsKeyDown('W'); }));
}

// Let go before the keyboard's repeat began, the key was never down for SDL, which drops its release; its
// next press is still a press. No repeat at all on this display, however slow the machine.
TEST_F(WindowManagerTest, AKeyHeldOverAndLetGoBeforeItRepeatsReadsAsPressedNextTime)
{
    StartOtherProgram();
    Start();
    ASSERT_TRUE(Testing::SetXKeyRepeat(false));
    ASSERT_NO_FATAL_FAILURE(BackToTheGameHolding({"e"}));
    engine.Update(0.0f);
    ASSERT_TRUE(Xdotool("keyup e"));
    for (int i = 0; i < 3; ++i)
        engine.Update(0.0f);
    EXPECT_FALSE(input->IsKeyDown('E'));

    ASSERT_TRUE(Xdotool("keydown e"));
    EXPECT_TRUE(FramesUntil([&] { return input->IsKeyTriggered('E'); })) << "the press after the release";
    ASSERT_TRUE(Xdotool("keyup e"));
    EXPECT_TRUE(FramesUntil([&] { return !input->IsKeyDown('E'); }));
}

TEST_F(WindowManagerTest, SetWindowSizeGivesTheOuterSizeWhenTheFrameIsKnown)
{
    Start();
    int top = 0, left = 0, bottom = 0, right = 0;
    // The manager reports its frame a moment after the window appears.
    ASSERT_TRUE(FramesUntil([&] {
        SDL_GetWindowBordersSize(platform->SdlWindow(), &top, &left, &bottom, &right);
        return top > 0;
    })) << "openbox draws a title bar";
    platform->SetWindowSize(Vec2{800.0f, 600.0f});
    int width = 0, height = 0;
    EXPECT_TRUE(FramesUntil([&] {
        SDL_GetWindowSize(platform->SdlWindow(), &width, &height);
        return width + left + right == 800 && height + top + bottom == 600;
    })) << width << "x" << height << " inside a frame of " << top << ", " << left << ", " << bottom << ", " << right;
}

TEST_F(WindowManagerTest, ResizesFromOutsideZeroTheNextFrameTime)
{
    Start();
    ASSERT_TRUE(FramesUntil([&] { return platform->isFocused; }));
    for (int i = 0; i < 20; ++i)
        engine.Update(0.0f); // settled: no message of the start is left
    engine.resetFrameTime = false;
    int width = 0, height = 0;
    ASSERT_TRUE(Xdotool("windowsize " + id + " 700 500"));
    ASSERT_TRUE(FramesUntil([&] {
        SDL_GetWindowSize(platform->SdlWindow(), &width, &height);
        return width == 700 && height == 500;
    })) << width << "x" << height;
    EXPECT_TRUE(engine.resetFrameTime) << "the frame after a resize takes no time";
}

TEST_F(WindowManagerTest, TheGraphicsFollowMaximiseAndResizesButNotMinimise)
{
    GraphicsSystem* graphics = engine.AddSystem<GraphicsSystem>();
    Start();
    ASSERT_TRUE(graphics->d3d.IsReady());
    Camera& camera = graphics->camera;
    ASSERT_TRUE(FramesUntil([&] { return platform->isFocused; }));

    SDL_MaximizeWindow(platform->SdlWindow());
    int width = 0, height = 0;
    EXPECT_TRUE(FramesUntil([&] {
        SDL_GetWindowSize(platform->SdlWindow(), &width, &height);
        return width > 1024 && camera.windowSize.x == float(width) && camera.windowSize.y == float(height);
    })) << "maximised to " << width << "x" << height << ", camera " << camera.windowSize.x << "x"
        << camera.windowSize.y;

    SDL_RestoreWindow(platform->SdlWindow());
    ASSERT_TRUE(FramesUntil([&] { return !(SDL_GetWindowFlags(platform->SdlWindow()) & SDL_WINDOW_MAXIMIZED); }));
    ASSERT_TRUE(Xdotool("windowsize " + id + " 640 400"));
    EXPECT_TRUE(FramesUntil([&] { return camera.windowSize.x == 640.0f && camera.windowSize.y == 400.0f; }))
        << "a resize from outside, as at the end of a drag: camera " << camera.windowSize.x << "x"
        << camera.windowSize.y;

    SDL_MinimizeWindow(platform->SdlWindow());
    EXPECT_TRUE(FramesUntil([&] { return (SDL_GetWindowFlags(platform->SdlWindow()) & SDL_WINDOW_MINIMIZED) != 0; }));
    for (int i = 0; i < 20; ++i)
        engine.Update(0.0f);
    EXPECT_EQ(camera.windowSize.x, 640.0f) << "a minimised window keeps its size";
    EXPECT_EQ(camera.windowSize.y, 400.0f);
    engine.Render();
}
