// The whole game in this process, as the play command starts it: its systems, its real start-up file and
// content, working in game/. After a few frames the starting scene's world is on screen: ground, walls
// and water show their colours where the map puts them.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/EngineCore.h"
#include "engine/SceneSystem.h"
#include "engine/graphics/GraphicsSystem.h"
#include "tests/support/GameDriver.h"
#include "tests/support/WindowTesting.h"

using namespace R37;

namespace
{
struct Rgb
{
    int r, g, b;
};
}

TEST(WorldScreenshotTest, TheMeadowShowsGroundWallsAndWater)
{
    if (!Testing::RealDisplayAvailable())
        GTEST_SKIP() << "needs an X display: run under xvfb-run";
    EngineCore& engine = EngineCore::GetInstance();
    ASSERT_TRUE(engine.systems.empty());

    Testing::Frame shot;
    Vec2 camera;
    float pixelsPerUnit = 0.0f;
    {
        // Every system exits and goes, however the test leaves this block.
        Testing::GameInProcess game;
        ASSERT_TRUE(game.ReadStartup());
        SceneSystem* scenes = game.scenes;
        ASSERT_NE(scenes->pending, nullptr) << "Data/EngineStartup.json names no \"Starting Scene\"";
        scenes->ChangeScene("Meadow"); // the game starts on its splash cards; the world is the Meadow
        ASSERT_TRUE(game.Start());
        GraphicsSystem* graphics = game.graphics;

        for (int frame = 0; frame < 3 && engine.enabled; ++frame)
        {
            engine.Update(frame == 0 ? 0.0f : 1.0f / 60.0f);
            engine.Render();
        }
        EXPECT_TRUE(engine.enabled) << "the game keeps running";
        engine.Update(1.0f / 60.0f);
        // The camera follows the player; look at the corner of the map where the checked places are.
        graphics->camera.position = Vec2{4.0f, -4.0f};
        graphics->camera.UpdateMatrix();
        shot = game.Draw();
        camera = graphics->camera.position;
        pixelsPerUnit = graphics->camera.UnitScale() * graphics->camera.zoom;
        ASSERT_NE(scenes->current, nullptr);
        EXPECT_GT(scenes->current->manager.objects.size(), 5u) << "tile layers, walls and placed objects";
    }
    const std::vector<uint8_t>& pixels = shot.pixels;
    const int width = shot.width, height = shot.height;
    ASSERT_GT(width, 0);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(width) * height * 4);

    // Cell centres of the map, in world units: the top-left tile is centred on the origin.
    // The tile's own colour: the median by brightness around the cell's centre, past the pixel art's
    // speckles and mortar lines.
    auto At = [&](float x, float y) {
        const int cx = static_cast<int>(width / 2.0f + (x - camera.x) * pixelsPerUnit);
        const int cy = static_cast<int>(height / 2.0f - (y - camera.y) * pixelsPerUnit);
        std::vector<Rgb> block;
        for (int py = std::max(0, cy - 8); py <= std::min(height - 1, cy + 8); ++py)
            for (int px = std::max(0, cx - 8); px <= std::min(width - 1, cx + 8); ++px)
            {
                size_t i = (static_cast<size_t>(py) * width + px) * 4;
                block.push_back(Rgb{pixels[i], pixels[i + 1], pixels[i + 2]});
            }
        if (block.empty())
            return Rgb{-1, -1, -1}; // off screen: matches no colour
        auto middle = block.begin() + static_cast<std::ptrdiff_t>(block.size() / 2);
        std::nth_element(block.begin(), middle, block.end(),
                         [](Rgb a, Rgb b) { return a.r + a.g + a.b < b.r + b.g + b.b; });
        return *middle;
    };
    auto Near = [](Rgb p, Rgb want, int tolerance) {
        return std::abs(p.r - want.r) <= tolerance && std::abs(p.g - want.g) <= tolerance &&
               std::abs(p.b - want.b) <= tolerance;
    };
    struct Place
    {
        const char* what;
        Vec2 world;
        Rgb colour;
        int tolerance;
    } places[] = {
        {"stone wall", {0, -3}, {150, 150, 148}, 12},
        {"grass", {2, -1}, {96, 164, 72}, 12},
        {"water", {6, -5}, {64, 124, 196}, 16},
        {"water", {7, -5}, {64, 124, 196}, 16},
    };
    for (const Place& place : places)
    {
        Rgb p = At(place.world.x, place.world.y);
        bool near = Near(p, place.colour, place.tolerance);
        EXPECT_TRUE(near) << place.what << " at (" << place.world.x << ", " << place.world.y << ") is (" << p.r
                          << ", " << p.g << ", " << p.b << ")";
    }
    shot.Keep("world");
}
