// The presenter's life on a bare GL window, on an X server of the test's own so that no other window lies
// over it: it starts once, each swap it makes is seen on the window as the X server holds it, it stops
// cleanly with a swap under way, and stopped it asks nothing of the driver. Nothing is drawn while a swap
// may be under way, and nothing is read from a back buffer a swap has left undefined.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/GpuDevice.h"
#include "platform/GpuPresenter.h"
#include "tests/support/PrivateDisplay.h"
#include "tests/support/XWindow.h"

using namespace R37;

namespace
{
struct Rgb
{
    int r, g, b;
};

// Whether the window, read from the X server, shows this colour at its centre; the server takes the
// swapped image a moment after the swap returns, so this waits for it, not for a time.
bool ShowsColour(const std::string& id, Rgb colour, Rgb& seen)
{
    for (int attempt = 0; attempt < 3000; ++attempt)
    {
        std::vector<uint8_t> pixels;
        int width = 0;
        int height = 0;
        if (Testing::GrabXWindow(id, pixels, width, height) && width > 0 && height > 0)
        {
            const size_t i = (static_cast<size_t>(height / 2) * width + width / 2) * 4;
            seen = Rgb{pixels[i], pixels[i + 1], pixels[i + 2]};
            if (seen.r == colour.r && seen.g == colour.g && seen.b == colour.b)
                return true;
        }
        SDL_Delay(10);
    }
    return false;
}

void Clear(Rgb colour)
{
    Platform::ClearGpuTarget(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, 1.0f);
}

class GpuPresenterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        if (!display.Start(false, error))
            GTEST_SKIP() << error;
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        videoStarted = true;
        Platform::SetGpuWindowAttributes();
        device.window = SDL_CreateWindow("presenter test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 64, 64,
                                         SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
        ASSERT_NE(device.window, nullptr) << SDL_GetError();
        id = Testing::XWindowId(device.window);
        ASSERT_FALSE(id.empty()) << "an X11 window";
        ASSERT_TRUE(Platform::CreateGpuContext(device, error)) << error;
    }
    // Everything of the display goes before the display does.
    void TearDown() override
    {
        Platform::DestroyGpuContext(device);
        if (device.window)
            SDL_DestroyWindow(device.window);
        if (videoStarted)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    Testing::PrivateDisplay display;
    bool videoStarted = false;
    Platform::GpuDevice device;
    std::string id;
};

TEST_F(GpuPresenterTest, StartsOnceSwapsWhatIsQueuedAndStopsWithASwapUnderWay)
{
    Rgb seen{};
    {
        Platform::GpuPresenter presenter;
        EXPECT_FALSE(presenter.Start(Platform::GpuDevice{})) << "nothing to present";
        ASSERT_TRUE(presenter.Start(device)) << "X11 lets a second thread swap the window";
        EXPECT_FALSE(presenter.Start(device)) << "one thread at a time";
        EXPECT_EQ(SDL_GL_GetCurrentContext(), device.context) << "the caller keeps its own context";

        // Each frame drawn only once the last swap is done, and seen on the window once its own is.
        for (Rgb colour : {Rgb{0, 0, 255}, Rgb{0, 255, 0}, Rgb{255, 0, 255}})
        {
            Clear(colour);
            presenter.Queue();
            presenter.Wait();
            EXPECT_TRUE(ShowsColour(id, colour, seen)) << seen.r << "," << seen.g << "," << seen.b;
        }

        Clear(Rgb{255, 255, 0});
        presenter.Queue();
        presenter.Stop(); // the queued swap is finished first
        EXPECT_FALSE(presenter.Running());
        EXPECT_TRUE(ShowsColour(id, Rgb{255, 255, 0}, seen)) << seen.r << "," << seen.g << "," << seen.b;
        presenter.Queue(); // stopped: neither waits for a swap that will never come
        presenter.Wait();
        presenter.Stop();
    }
    // The caller's context still draws and swaps once the presenter is gone.
    Clear(Rgb{0, 255, 255});
    Platform::PresentGpuFrame(device);
    EXPECT_TRUE(ShowsColour(id, Rgb{0, 255, 255}, seen)) << seen.r << "," << seen.g << "," << seen.b;
}
}
