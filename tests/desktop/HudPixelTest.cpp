// The whole game in this process, with its real start-up file and content, in the Meadow with its HUD.
// After a pickup, with the satchel open, the HUD's planks are drawn over the world at fixed window
// places: two frames from two different cameras differ all over the world and not at all on the HUD.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/SceneSystem.h"
#include "engine/Stream.h"
#include "engine/graphics/GraphicsSystem.h"
#include "entry/Systems.h"
#include "gameplay/GoalSystem.h"
#include "gameplay/ResourceInventorySystem.h"
#include "tests/support/GameDriver.h"
#include "tests/support/WindowTesting.h"
#include "ui/ResourceInventoryUI.h"

using namespace R37;

namespace
{
struct Rgb
{
    int r, g, b;
};

using Frame = Testing::Frame;

Rgb At(const Frame& frame, int x, int y)
{
    const uint8_t* p = frame.At(x, y);
    return Rgb{p[0], p[1], p[2]};
}

// A window rectangle, pixels, y down, both ends included.
struct Area
{
    const char* what;
    int left, top, right, bottom;
};

bool Near(Rgb p, Rgb want, int tolerance = 6)
{
    return std::abs(p.r - want.r) <= tolerance && std::abs(p.g - want.g) <= tolerance &&
           std::abs(p.b - want.b) <= tolerance;
}

// The share of pixels of an area that differ between two frames.
float Changed(const Frame& a, const Frame& b, const Area& area)
{
    int changed = 0, total = 0;
    for (int y = area.top; y <= area.bottom; ++y)
        for (int x = area.left; x <= area.right; ++x, ++total)
            changed += !Near(At(a, x, y), At(b, x, y), 2);
    return total ? static_cast<float>(changed) / static_cast<float>(total) : 0.0f;
}
}

TEST(HudPixelTest, TheHudDrawsOverTheWorldAtFixedWindowPlaces)
{
    if (!Testing::RealDisplayAvailable())
        GTEST_SKIP() << "needs an X display: run under xvfb-run";
    EngineCore& engine = EngineCore::GetInstance();
    ASSERT_TRUE(engine.systems.empty());

    Frame near, far;
    {
        Testing::GameInProcess game;
        CreateSystems(engine);
        if (!engine.GetSystem<GoalSystem>())
            engine.AddSystem<GoalSystem>(); // the goal panel reads it; harmless when the game has none
        {
            Stream startup("Data/EngineStartup.json");
            ASSERT_TRUE(startup.IsValid());
            engine.Read(startup);
        }
        ASSERT_TRUE(game.Start());
        SceneSystem* scenes = game.scenes;
        scenes->ChangeScene("Meadow"); // past whatever front end the game starts with
        GraphicsSystem* graphics = game.graphics;
        ASSERT_EQ(graphics->camera.windowSize.x, 1024.0f) << "the places below are for the default window";

        engine.Update(0.0f);
        ASSERT_NE(scenes->current, nullptr);
        Object* satchel = scenes->current->manager.FindObject("InventoryPanel");
        ASSERT_NE(satchel, nullptr) << "the Meadow merges the HUD scene";
        ASSERT_NE(scenes->current->manager.FindObject("ItemFeed"), nullptr);
        ASSERT_NE(scenes->current->manager.FindObject("GoalPanel"), nullptr);
        ASSERT_NE(scenes->current->manager.FindObject("ControllerIndicator"), nullptr);

        engine.GetSystem<ResourceInventorySystem>()->AddItem("Wood", 2);
        ResourceInventoryUI* panel = satchel->GetComponent<ResourceInventoryUI>();
        ASSERT_NE(panel, nullptr);
        panel->isOpen = true; // as "INVENTORY" opens it
        panel->targetY = ResourceInventoryUI::openY;
        for (int frame = 0; frame < 90 && engine.enabled; ++frame)
        {
            engine.Update(1.0f / 60.0f);
            engine.Render();
        }
        ASSERT_TRUE(engine.enabled) << "the game keeps running";

        // Two cameras, far apart and at different zooms; nothing updates in between.
        const Vec2 start = graphics->camera.position;
        near = game.Draw();
        graphics->camera.position = Vec2{start.x + 3.0f, start.y - 2.0f};
        graphics->camera.zoom = 2.0f;
        graphics->camera.UpdateMatrix();
        far = game.Draw();
    }
    ASSERT_EQ(near.pixels.size(), static_cast<size_t>(1024) * 768 * 4);
    ASSERT_EQ(far.pixels.size(), near.pixels.size());

    // 1.28 pixels an interface unit. The satchel open 200 below the top edge, 222 x 148 units; the
    // newest pickup row 95 left of the right edge and 48 above the bottom, 160 x 44; the goal plank
    // 112 right of the left edge, its top 12 below the top edge, 200 units wide.
    const Area hud[] = {{"satchel", 372, 163, 652, 348},
                        {"pickup row", 802, 680, 1003, 733},
                        {"goal plank", 20, 18, 265, 60}};
    const Area world = {"world", 300, 400, 720, 600};
    EXPECT_GT(Changed(near, far, world), 0.3f) << "the world moved with the camera";
    for (const Area& area : hud) // a glyph edge may round to the next pixel
        EXPECT_LT(Changed(near, far, area), 0.001f) << area.what << " stays put whatever the camera";

    // Parchment where the planks lie, world just outside them, a key on the controller sign.
    const Rgb paper{232, 222, 196};
    const Rgb key{226, 222, 212};
    struct Probe
    {
        const char* what;
        int x, y;
        Rgb colour;
        bool expected; // whether the pixel has that colour
    } probes[] = {{"satchel, left margin", 384, 200, paper, true},   {"satchel, bottom left", 384, 320, paper, true},
                  {"left of the satchel", 362, 256, paper, false},   {"pickup row, right part", 960, 700, paper, true},
                  {"below the pickup row", 900, 745, paper, false},  {"goal plank, above the bars", 200, 30, paper, true},
                  {"controller sign, top key", 984, 29, key, true}};
    for (const Frame* frame : {&near, &far})
        for (const Probe& probe : probes)
        {
            const Rgb p = At(*frame, probe.x, probe.y);
            EXPECT_EQ(Near(p, probe.colour), probe.expected)
                << probe.what << " at (" << probe.x << ", " << probe.y << ") is (" << p.r << ", " << p.g << ", "
                << p.b << ")" << (frame == &far ? " from the far camera" : "");
        }

    // The wood icon shows in the first slot and the title's letters on the satchel.
    int woodPixels = 0, letterPixels = 0;
    for (int y = 215; y <= 245; ++y)
        for (int x = 400; x <= 432; ++x)
            woodPixels += Near(At(near, x, y), Rgb{150, 100, 60}, 10) || Near(At(near, x, y), Rgb{112, 74, 44}, 10);
    for (int y = 176; y <= 198; ++y)
        for (int x = 470; x <= 554; ++x)
            letterPixels += At(near, x, y).r < 140;
    EXPECT_GT(woodPixels, 20) << "the first slot shows the wood icon";
    EXPECT_GT(letterPixels, 20) << "the title is written on the satchel";

    near.Keep("hud-near");
    far.Keep("hud-far");
}
