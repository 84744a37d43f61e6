// The whole game in this process, in a real window: a real key held in the X server walks the player
// through the Meadow, the walk shows the side frames, and the camera follows until the player is back
// in the middle of the screen, where its pixels are read back.
#include <algorithm>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "engine/AliasSystem.h"
#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/SceneSystem.h"
#include "engine/Transform.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/graphics/SpriteAnimator.h"
#include "tests/support/GameDriver.h"

using namespace R37;

TEST(PlayerWalk, ARealKeyWalksThePlayerAndTheCameraFollows)
{
    const std::string why = Testing::WhyNoDesktop();
    if (!why.empty())
        GTEST_SKIP() << why;
    ASSERT_TRUE(EngineCore::GetInstance().systems.empty());
    Testing::GameInProcess game;
    ASSERT_TRUE(game.ReadStartup());
    game.scenes->ChangeScene("Meadow"); // past the splash cards and the menu
    AliasSystem* aliases = game.engine.GetSystem<AliasSystem>();
    if (!aliases)
        GTEST_SKIP() << "the entry point does not create the input actions yet";
    uint8_t right = 0;
    auto [first, last] = aliases->keyBindings.equal_range("RIGHT");
    for (auto binding = first; binding != last && !right; ++binding)
        if (Testing::CanType(binding->second))
            right = binding->second;
    ASSERT_NE(right, 0) << "the start-up file binds no plain key to RIGHT";

    ASSERT_TRUE(game.Start());
    GraphicsSystem* graphics = game.graphics;
    SceneSystem* scenes = game.scenes;

    Object* player = nullptr;
    ASSERT_TRUE(game.FramesUntil(
        [&] { return scenes->current && (player = scenes->current->manager.FindObject("Player")) != nullptr; }, 30))
        << "the Meadow places the player";
    Transform* transform = player->GetComponent<Transform>();
    SpriteAnimator* animator = player->GetComponent<SpriteAnimator>();
    ASSERT_NE(transform, nullptr);
    ASSERT_NE(animator, nullptr);
    const Vec2 start = transform->GetWorldTranslation(false, false);
    EXPECT_FLOAT_EQ(graphics->camera.position.x, start.x) << "the camera starts on the player";
    EXPECT_FLOAT_EQ(graphics->camera.position.y, start.y);

    // Other test processes may share the display: take the focus back before pressing.
    ASSERT_TRUE(game.Focus());
    ASSERT_TRUE(game.KeyDown(right));
    const bool walking = game.FramesUntil([&] { return animator->frameRange.x == 8.0f; }, 200);
    game.Frames(45);
    const Vec2 midWalk = transform->GetWorldTranslation(false, false);
    game.KeyUp(right);
    EXPECT_TRUE(walking) << "walking right shows the right-hand frames";

    // The player stops, the camera catches up.
    game.Frames(120);
    const Vec2 end = transform->GetWorldTranslation(false, false);
    EXPECT_GT(midWalk.x - start.x, 1.0f) << "the player walked right";
    EXPECT_NEAR(end.y, start.y, 0.01f);
    EXPECT_EQ(animator->frameRange.x, 8.0f) << "standing, facing right";
    EXPECT_EQ(animator->frameRange.y, 8.0f);
    EXPECT_NEAR(graphics->camera.position.x, end.x, 0.05f) << "the camera followed";
    EXPECT_NEAR(graphics->camera.position.y, end.y, 0.05f);

    // The player is drawn in the middle of the window: its straw hat shows there.
    const Testing::Frame shot = game.Capture();
    ASSERT_FALSE(shot.pixels.empty());
    const int width = shot.width, height = shot.height;
    const float pixelsPerUnit = graphics->camera.UnitScale() * graphics->camera.zoom;
    int hat = 0;
    for (int y = std::max(0, static_cast<int>(height / 2 - pixelsPerUnit)); y < height / 2; ++y)
        for (int x = static_cast<int>(width / 2 - pixelsPerUnit / 2); x < width / 2 + pixelsPerUnit / 2; ++x)
        {
            const uint8_t* p = shot.At(x, y);
            if (std::abs(p[0] - 228) < 12 && std::abs(p[1] - 192) < 12 && std::abs(p[2] - 98) < 12)
                ++hat;
        }
    EXPECT_GT(hat, 20) << "straw-hat pixels above the middle of the window";

    shot.Keep("player-walk");
}
