// The whole game in this process, in a real window, from its first screen: the splash cards show and a
// held Return skips them, the main menu starts the Meadow on a real E, and Escape pauses the Meadow
// under a dimmed screen and unpauses it again; the Resume button unpauses too.
#include <string>

#include <gtest/gtest.h>

#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/PlatformSystem.h"
#include "engine/SceneSystem.h"
#include "platform/WindowMessages.h"
#include "tests/support/GameDriver.h"
#include "ui/PauseMenu.h"
#include "ui/SplashScreen.h"

using namespace R37;
namespace VirtualKey = R37::Platform::VirtualKey;

namespace
{
// The next frame's mean brightness; kept as a picture when the test has failed.
double Brightness(Testing::GameInProcess& game, const std::string& keepAs)
{
    const Testing::Frame frame = game.Capture();
    frame.Keep("front-end-" + keepAs);
    return frame.Brightness();
}
}

TEST(FrontEnd, SplashToMainMenuToTheMeadowThenPauseAndUnpause)
{
    const std::string why = Testing::WhyNoDesktop();
    if (!why.empty())
        GTEST_SKIP() << why;
    ASSERT_TRUE(EngineCore::GetInstance().systems.empty());
    Testing::GameInProcess game;
    // The game's first screen, whatever the start-up file names while the front end is being wired in.
    ASSERT_TRUE(game.Launch("Splash"));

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
    EXPECT_GT(Brightness(game, "splash"), 5.0) << "the first card is drawn";
    EXPECT_TRUE(game.InScene("Splash")) << "the card stays up for a while";

    // Holding Return skips the rest.
    ASSERT_TRUE(game.Focus());
    ASSERT_TRUE(game.KeyDown(VirtualKey::Return));
    const bool skipped = game.FramesUntil([&] { return game.InScene("MainMenu"); }, 200);
    game.KeyUp(VirtualKey::Return);
    ASSERT_TRUE(skipped) << "Return skips the splash cards";

    // No save in this test's own user folder: the menu without "Continue", with "Play" selected.
    ASSERT_TRUE(game.FramesUntil([&] { return game.Find("Play") != nullptr; }, 30));
    EXPECT_EQ(game.Find("Continue"), nullptr);
    EXPECT_EQ(game.Find("MenuSpawner"), nullptr) << "the spawner left with its work done";
    game.Frames(10);
    EXPECT_GT(Brightness(game, "main-menu"), 5.0);
    game.Press('E');
    ASSERT_TRUE(game.FramesUntil([&] { return game.InScene("Meadow") && game.Find("Player"); }, 200))
        << "\"Play\" starts the Meadow";

    Object* screen = nullptr;
    ASSERT_TRUE(game.FramesUntil([&] { return (screen = game.Find("PauseScreen")) != nullptr; }, 10));
    PauseMenu* pause = screen->GetComponent<PauseMenu>();
    Object* mainMenu = screen->GetChild("MainMenu");
    ASSERT_NE(pause, nullptr);
    ASSERT_NE(mainMenu, nullptr);
    EXPECT_TRUE(game.platform->pauseOnFocusLoss) << "the pause screen asks for focus-loss pauses";
    game.Frames(20);
    const double playing = Brightness(game, "meadow");

    // Escape pauses under a dimmed screen, and again unpauses after the closing delay.
    ASSERT_TRUE(game.Focus());
    game.Press(VirtualKey::Escape);
    EXPECT_TRUE(pause->paused);
    EXPECT_TRUE(mainMenu->IsEnabled());
    const double paused = Brightness(game, "paused");
    EXPECT_LT(paused, playing * 0.7) << "the pause screen dims the Meadow";

    game.Press(VirtualKey::Escape);
    EXPECT_FALSE(pause->paused);
    EXPECT_TRUE(game.FramesUntil([&] { return !mainMenu->enabled; }, 60)) << "hidden after the closing delay";
    EXPECT_NEAR(Brightness(game, "unpaused"), playing, playing * 0.15);

    // "Resume", selected when the menu opens, unpauses as well.
    game.Press(VirtualKey::Escape);
    ASSERT_TRUE(pause->paused);
    game.Press('E');
    EXPECT_TRUE(game.FramesUntil([&] { return !pause->paused && !mainMenu->enabled; }, 60));
    EXPECT_TRUE(game.InScene("Meadow"));
}
