// The whole game in this process, in a real window: a real key held in the X server walks the player
// through the Meadow, the walk shows the side frames, and the camera follows until the player is back
// in the middle of the screen, where its pixels are read back.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include "engine/AliasSystem.h"
#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/SceneSystem.h"
#include "engine/Stream.h"
#include "engine/Transform.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/graphics/SpriteAnimator.h"
#include "entry/Systems.h"
#include "gameplay/PlayerController.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowTesting.h"
#include "tests/support/XWindow.h"

using namespace R37;

namespace
{
bool Xdotool(const std::string& arguments)
{
    return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

// xdotool's name for a virtual key bound in the start-up file: letters, digits and the arrows.
std::string XKeyName(uint8_t key)
{
    if (key >= 'A' && key <= 'Z')
        return std::string(1, static_cast<char>(key - 'A' + 'a'));
    if (key >= '0' && key <= '9')
        return std::string(1, static_cast<char>(key));
    switch (key)
    {
    case 0x25: return "Left";
    case 0x26: return "Up";
    case 0x27: return "Right";
    case 0x28: return "Down";
    default: return "";
    }
}
}

TEST(PlayerWalk, ARealKeyWalksThePlayerAndTheCameraFollows)
{
    if (!Testing::RealDisplayAvailable() || std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs an X display and xdotool";
    EngineCore& engine = EngineCore::GetInstance();
    ASSERT_TRUE(engine.systems.empty());
    Testing::WorkingDirectory game(std::string(R37_SOURCE_DIR) + "/game");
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
    engine.GetSystem<SceneSystem>()->ChangeScene("Meadow"); // past the splash cards and the menu
    AliasSystem* aliases = engine.GetSystem<AliasSystem>();
    if (!aliases)
        GTEST_SKIP() << "the entry point does not create the input actions yet";
    std::string right;
    auto [first, last] = aliases->keyBindings.equal_range("RIGHT");
    for (auto binding = first; binding != last && right.empty(); ++binding)
        right = XKeyName(binding->second);
    ASSERT_FALSE(right.empty()) << "the start-up file binds no plain key to RIGHT";

    engine.Initialize();
    PlatformSystem* platform = engine.GetSystem<PlatformSystem>();
    GraphicsSystem* graphics = engine.GetSystem<GraphicsSystem>();
    SceneSystem* scenes = engine.GetSystem<SceneSystem>();
    ASSERT_TRUE(graphics->d3d.IsReady());
    const std::string window = Testing::XWindowId(platform->SdlWindow());
    ASSERT_FALSE(window.empty());

    auto frame = [&] {
        engine.Update(1.0f / 60.0f);
        engine.Render();
        SDL_Delay(2);
    };
    auto framesUntil = [&](const std::function<bool()>& condition, int limit) {
        for (int i = 0; i < limit && engine.enabled; ++i)
        {
            frame();
            if (condition())
                return true;
        }
        return false;
    };

    Object* player = nullptr;
    ASSERT_TRUE(framesUntil(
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
    bool focused = false;
    for (int attempt = 0; attempt < 3 && !focused; ++attempt)
    {
        Xdotool("windowfocus --sync " + window);
        focused = framesUntil([&] { return platform->isFocused; }, 100);
    }
    ASSERT_TRUE(focused);
    ASSERT_TRUE(Xdotool("keydown " + right));
    const bool walking = framesUntil([&] { return animator->frameRange.x == 8.0f; }, 200);
    for (int i = 0; i < 45; ++i)
        frame();
    const Vec2 midWalk = transform->GetWorldTranslation(false, false);
    Xdotool("keyup " + right);
    EXPECT_TRUE(walking) << "walking right shows the right-hand frames";

    // The player stops, the camera catches up.
    for (int i = 0; i < 120; ++i)
        frame();
    const Vec2 end = transform->GetWorldTranslation(false, false);
    EXPECT_GT(midWalk.x - start.x, 1.0f) << "the player walked right";
    EXPECT_NEAR(end.y, start.y, 0.01f);
    EXPECT_EQ(animator->frameRange.x, 8.0f) << "standing, facing right";
    EXPECT_EQ(animator->frameRange.y, 8.0f);
    EXPECT_NEAR(graphics->camera.position.x, end.x, 0.05f) << "the camera followed";
    EXPECT_NEAR(graphics->camera.position.y, end.y, 0.05f);

    // The player is drawn in the middle of the window: its straw hat shows there.
    engine.Update(1.0f / 60.0f);
    graphics->d3d.BeginFrame();
    for (BaseSystem* system : engine.systems)
        if (system->enabled)
            system->Render();
    graphics->d3d.EndSpriteBatch();
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(graphics->d3d.ReadBackBuffer(pixels, width, height));
    graphics->d3d.Present();
    const float pixelsPerUnit = graphics->camera.UnitScale() * graphics->camera.zoom;
    int hat = 0;
    for (int y = std::max(0, static_cast<int>(height / 2 - pixelsPerUnit)); y < height / 2; ++y)
        for (int x = static_cast<int>(width / 2 - pixelsPerUnit / 2); x < width / 2 + pixelsPerUnit / 2; ++x)
        {
            const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            if (std::abs(p[0] - 228) < 12 && std::abs(p[1] - 192) < 12 && std::abs(p[2] - 98) < 12)
                ++hat;
        }
    EXPECT_GT(hat, 20) << "straw-hat pixels above the middle of the window";

    if (testing::Test::HasFailure() || std::getenv("R37_KEEP_FRAMES"))
    {
        const std::string file = testing::TempDir() + "r37-player-walk.png";
        std::vector<uint8_t> rgb;
        for (size_t i = 0; i < pixels.size(); i += 4)
            rgb.insert(rgb.end(), {pixels[i], pixels[i + 1], pixels[i + 2]});
        stbi_write_png(file.c_str(), width, height, 3, rgb.data(), width * 3);
        std::printf("frame: %s\n", file.c_str());
    }
}
