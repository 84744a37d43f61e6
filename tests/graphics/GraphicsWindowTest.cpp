// The graphics system on the game's own window: it takes the window system's window, and follows the
// window's size through its message hook.
#include <gtest/gtest.h>

#include "engine/EngineCore.h"
#include "engine/PlatformSystem.h"
#include "engine/graphics/GraphicsSystem.h"
#include "tests/support/LogCapture.h"
#include "tests/support/WindowTesting.h"

using namespace R37;

namespace
{
TEST(GraphicsWindowTest, DrawsIntoTheGameWindowAndFollowsItsSize)
{
    if (!Testing::RealDisplayAvailable())
        GTEST_SKIP() << "no X display";
    EngineCore& engine = EngineCore::GetInstance();
    PlatformSystem* platform = engine.AddSystem<PlatformSystem>();
    GraphicsSystem* graphics = engine.AddSystem<GraphicsSystem>();
    {
        Testing::LogCapture quiet(TraceError); // no default font in the test's folder
        engine.Initialize();
    }
    ASSERT_TRUE(graphics->d3d.IsReady());
    EXPECT_EQ(graphics->d3d.device.window, platform->SdlWindow());
    EXPECT_EQ(graphics->camera.windowSize.x, 1024.0f);

    platform->SetWindowSize(Vec2{640, 480});
    for (int i = 0; i < 200 && graphics->camera.windowSize.x != 640.0f; ++i)
    {
        engine.Update(0.0f);
        SDL_Delay(10);
    }
    EXPECT_EQ(graphics->camera.windowSize.x, 640.0f);
    EXPECT_EQ(graphics->camera.windowSize.y, 480.0f);
    engine.Render();
    Testing::ResetEngine();
}
}
