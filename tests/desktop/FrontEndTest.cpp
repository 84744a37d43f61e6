// The whole game in this process, in a real window, from its first screen: the splash cards show and a
// held Return skips them, the main menu starts the Meadow on a real E, and Escape pauses the Meadow
// under a dimmed screen and unpauses it again; the Resume button unpauses too.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/SceneSystem.h"
#include "engine/Stream.h"
#include "engine/graphics/GraphicsSystem.h"
#include "entry/Systems.h"
#include "gameplay/PlayerController.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowTesting.h"
#include "tests/support/XWindow.h"
#include "ui/PauseMenu.h"
#include "ui/SplashScreen.h"

using namespace R37;

namespace
{
bool Xdotool(const std::string& arguments)
{
    return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

class FrontEnd
{
public:
    EngineCore& engine = EngineCore::GetInstance();
    GraphicsSystem* graphics = nullptr;
    SceneSystem* scenes = nullptr;
    PlatformSystem* platform = nullptr;
    std::string window;

    void Frame()
    {
        engine.Update(1.0f / 60.0f);
        engine.Render();
        SDL_Delay(2);
    }

    bool FramesUntil(const std::function<bool()>& condition, int limit)
    {
        for (int i = 0; i < limit && engine.enabled; ++i)
        {
            Frame();
            if (condition())
                return true;
        }
        return false;
    }

    bool InScene(const std::string& sceneName) const
    {
        return scenes->current && scenes->current == scenes->pending && scenes->current->name == sceneName;
    }

    Object* Find(const std::string& objectName) const
    {
        return scenes->current ? scenes->current->manager.FindObject(objectName) : nullptr;
    }

    // Other test processes may share the display: take the focus back before pressing.
    bool Focus()
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            Xdotool("windowfocus --sync " + window);
            if (FramesUntil([&] { return platform->isFocused; }, 100))
                return true;
        }
        return false;
    }

    // One real key press, held for a few frames so the game samples it down and then up.
    void Press(const std::string& key)
    {
        Xdotool("keydown " + key);
        for (int i = 0; i < 4; ++i)
            Frame();
        Xdotool("keyup " + key);
        for (int i = 0; i < 4; ++i)
            Frame();
    }

    // The next frame as drawn, read back before presenting; the mean brightness of its pixels.
    double Brightness(const std::string& keepAs)
    {
        engine.Update(1.0f / 60.0f);
        graphics->d3d.BeginFrame();
        for (BaseSystem* system : engine.systems)
            if (system->enabled)
                system->Render();
        graphics->d3d.EndSpriteBatch();
        std::vector<uint8_t> pixels;
        int width = 0, height = 0;
        if (!graphics->d3d.ReadBackBuffer(pixels, width, height))
            return -1.0;
        graphics->d3d.Present();
        double sum = 0.0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            sum += (pixels[i] + pixels[i + 1] + pixels[i + 2]) / 3.0;
        if (std::getenv("R37_KEEP_FRAMES") || testing::Test::HasFailure())
        {
            const std::string file = testing::TempDir() + "r37-front-end-" + keepAs + ".png";
            std::vector<uint8_t> rgb;
            for (size_t i = 0; i < pixels.size(); i += 4)
                rgb.insert(rgb.end(), {pixels[i], pixels[i + 1], pixels[i + 2]});
            stbi_write_png(file.c_str(), width, height, 3, rgb.data(), width * 3);
            std::printf("frame: %s\n", file.c_str());
        }
        return pixels.empty() ? -1.0 : sum / (pixels.size() / 4);
    }
};
}

TEST(FrontEnd, SplashToMainMenuToTheMeadowThenPauseAndUnpause)
{
    if (!Testing::RealDisplayAvailable() || std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs an X display and xdotool";
    FrontEnd game;
    EngineCore& engine = game.engine;
    ASSERT_TRUE(engine.systems.empty());
    Testing::WorkingDirectory folder(std::string(R37_SOURCE_DIR) + "/game");
    struct Reset
    {
        ~Reset() { Testing::ResetEngine(); }
    } reset;

    CreateSystems(engine);
    {
        Stream startup("Data/EngineStartup.json");
        ASSERT_TRUE(startup.IsValid());
        engine.Read(startup);
    }
    game.scenes = engine.GetSystem<SceneSystem>();
    // The game's first screen, whatever the start-up file names while the front end is being wired in.
    game.scenes->ChangeScene("Splash");
    engine.Initialize();
    game.graphics = engine.GetSystem<GraphicsSystem>();
    game.platform = engine.GetSystem<PlatformSystem>();
    ASSERT_TRUE(game.graphics->d3d.IsReady());
    game.window = Testing::XWindowId(game.platform->SdlWindow());
    ASSERT_FALSE(game.window.empty());

    // The studio's card fades in fully, and the lantern's flame shows on screen.
    SplashScreen* splash = nullptr;
    ASSERT_TRUE(game.FramesUntil(
        [&] {
            Object* cards = game.Find("SplashCards");
            splash = cards ? cards->GetComponent<SplashScreen>() : nullptr;
            return splash != nullptr;
        },
        30));
    ASSERT_TRUE(game.FramesUntil([&] { return splash->alpha >= 1.0f; }, 300));
    EXPECT_GT(game.Brightness("splash"), 5.0) << "the first card is drawn";
    EXPECT_TRUE(game.InScene("Splash")) << "the card stays up for a while";

    // Holding Return skips the rest.
    ASSERT_TRUE(game.Focus());
    ASSERT_TRUE(Xdotool("keydown Return"));
    const bool skipped = game.FramesUntil([&] { return game.InScene("MainMenu"); }, 200);
    Xdotool("keyup Return");
    ASSERT_TRUE(skipped) << "Return skips the splash cards";

    // No save in this test's own user folder: the menu without "Continue", with "Play" selected.
    ASSERT_TRUE(game.FramesUntil([&] { return game.Find("Play") != nullptr; }, 30));
    EXPECT_EQ(game.Find("Continue"), nullptr);
    EXPECT_EQ(game.Find("MenuSpawner"), nullptr) << "the spawner left with its work done";
    for (int i = 0; i < 10; ++i)
        game.Frame();
    EXPECT_GT(game.Brightness("main-menu"), 5.0);
    game.Press("e");
    ASSERT_TRUE(game.FramesUntil([&] { return game.InScene("Meadow") && game.Find("Player"); }, 200))
        << "\"Play\" starts the Meadow";

    Object* screen = nullptr;
    ASSERT_TRUE(game.FramesUntil([&] { return (screen = game.Find("PauseScreen")) != nullptr; }, 10));
    PauseMenu* pause = screen->GetComponent<PauseMenu>();
    Object* mainMenu = screen->GetChild("MainMenu");
    ASSERT_NE(pause, nullptr);
    ASSERT_NE(mainMenu, nullptr);
    EXPECT_TRUE(game.platform->pauseOnFocusLoss) << "the pause screen asks for focus-loss pauses";
    for (int i = 0; i < 20; ++i)
        game.Frame();
    const double playing = game.Brightness("meadow");

    // Escape pauses under a dimmed screen, and again unpauses after the closing delay.
    ASSERT_TRUE(game.Focus());
    game.Press("Escape");
    EXPECT_TRUE(pause->paused);
    EXPECT_TRUE(mainMenu->IsEnabled());
    const double paused = game.Brightness("paused");
    EXPECT_LT(paused, playing * 0.7) << "the pause screen dims the Meadow";

    game.Press("Escape");
    EXPECT_FALSE(pause->paused);
    EXPECT_TRUE(game.FramesUntil([&] { return !mainMenu->enabled; }, 60)) << "hidden after the closing delay";
    EXPECT_NEAR(game.Brightness("unpaused"), playing, playing * 0.15);

    // "Resume", selected when the menu opens, unpauses as well.
    game.Press("Escape");
    ASSERT_TRUE(pause->paused);
    game.Press("e");
    EXPECT_TRUE(game.FramesUntil([&] { return !pause->paused && !mainMenu->enabled; }, 60));
    EXPECT_TRUE(game.InScene("Meadow"));
}
