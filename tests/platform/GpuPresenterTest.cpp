// The presenter's life on a bare GL window: it starts once, swaps what is queued, and stops cleanly whether
// or not a swap is still under way; stopped, it asks nothing of the driver.
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/GpuDevice.h"
#include "platform/GpuPresenter.h"
#include "tests/support/WindowTesting.h"

using namespace R37;

namespace
{
TEST(GpuPresenterTest, StartsOnceSwapsWhatIsQueuedAndStopsWithASwapUnderWay)
{
    if (!Testing::RealDisplayAvailable())
        GTEST_SKIP() << "no X display";
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    Platform::SetGpuWindowAttributes();
    Platform::GpuDevice device;
    device.window = SDL_CreateWindow("presenter test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 64, 64,
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(device.window, nullptr) << SDL_GetError();
    std::string error;
    ASSERT_TRUE(Platform::CreateGpuContext(device, error)) << error;
    {
        Platform::GpuPresenter presenter;
        EXPECT_FALSE(presenter.Start(Platform::GpuDevice{})) << "nothing to present";
        ASSERT_TRUE(presenter.Start(device)) << "X11 lets a second thread swap the window";
        EXPECT_FALSE(presenter.Start(device)) << "one thread at a time";
        EXPECT_EQ(SDL_GL_GetCurrentContext(), device.context) << "the caller keeps its own context";

        for (int frame = 0; frame < 3; ++frame)
        {
            Platform::ClearGpuTarget(0.0f, 0.0f, 1.0f, 1.0f);
            presenter.Queue();
        }
        presenter.Wait();
        Platform::ClearGpuTarget(1.0f, 0.0f, 0.0f, 1.0f);
        presenter.Queue();
        presenter.Stop(); // the queued swap is finished first
        EXPECT_FALSE(presenter.Running());
        presenter.Queue();
        presenter.Wait();
        presenter.Stop();

        // The caller's context still draws once the presenter is gone.
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(Platform::ReadGpuBackBuffer(64, 64, pixels));
        EXPECT_EQ(pixels[0], 255);
        EXPECT_EQ(pixels[2], 0);
    }
    Platform::DestroyGpuContext(device);
    SDL_DestroyWindow(device.window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
}
