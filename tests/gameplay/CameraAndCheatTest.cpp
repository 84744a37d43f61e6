// The camera easing after the player, and the developer's Ctrl+M switch on the player's walls and speed.
#include <gtest/gtest.h>

#include "engine/RectangleCollider.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/graphics/TilemapRenderer.h"
#include "gameplay/CameraFollow.h"
#include "gameplay/PlayerCheat.h"
#include "gameplay/PlayerController.h"
#include "platform/WindowMessages.h"
#include "tests/gameplay/PlayerFixture.h"
#include "tests/support/LogCapture.h"

using namespace R37;

namespace
{
class CameraFollowTest : public Testing::PlayerFixture
{
protected:
    // The graphics system's camera, without a window or a GPU.
    Camera& StartCamera()
    {
        GraphicsSystem* graphics = engine.AddSystem<GraphicsSystem>();
        Testing::LogCapture quiet(TraceError);
        graphics->Initialize();
        return graphics->camera;
    }

    // A tile layer of 40 x 30 tiles a unit wide, its first tile centred at the given place.
    Object* AddGround(Vec2 firstTile)
    {
        Object* ground = Place("TilemapRender-Ground", firstTile);
        auto* layer = new TilemapRenderer();
        layer->width = 40;
        layer->height = 30;
        ground->AddComponent(layer);
        return ground;
    }

    CameraFollow* Follow(Vec2 at, float lerpScale)
    {
        CameraFollow* follow = new CameraFollow();
        follow->lerpScale = lerpScale;
        Place("Player", at)->AddComponent(follow);
        return follow;
    }
};

TEST_F(CameraFollowTest, SnapsOntoItsObjectThenCoversItsShareOfTheDistance)
{
    Camera& camera = StartCamera();
    camera.position = Vec2{-50.0f, 50.0f};
    CameraFollow* follow = Follow(Vec2{4.0f, -2.0f}, 2.0f);
    Object* target = follow->GetOwner();
    manager.Update(0.0f);
    EXPECT_EQ(camera.position.x, 4.0f);
    EXPECT_EQ(camera.position.y, -2.0f);

    struct Case
    {
        Vec2 target;
        float dt;
        Vec2 expected; // from (0, 0)
    };
    const Case cases[] = {
        {{10, -4}, 0.25f, {5, -2}},  // half the way
        {{10, -4}, 0.5f, {10, -4}},  // all of it
        {{10, -4}, 0.75f, {15, -6}}, // not clamped: overshoots
        {{10, -4}, 0.0f, {0, 0}},
    };
    for (const Case& c : cases)
    {
        camera.position = Vec2{};
        target->GetComponent<Transform>()->translation = c.target;
        follow->Update(c.dt);
        EXPECT_FLOAT_EQ(camera.position.x, c.expected.x);
        EXPECT_FLOAT_EQ(camera.position.y, c.expected.y);
    }
}

TEST_F(CameraFollowTest, TheViewStaysOnTheMapWhereTheMapCanFillIt)
{
    Camera& camera = StartCamera();
    camera.unitSize = Vec2{16, 9};
    AddGround(Vec2{0.5f, -0.5f}); // the map's top-left corner at the origin
    CameraFollow* follow = Follow(Vec2{}, 60.0f); // all the way in a 60th of a second
    Object* target = follow->GetOwner();
    manager.Update(0.0f);

    struct Case
    {
        Vec2 window; // the view: 16 units across, as high as the window's shape gives
        Vec2 player;
        Vec2 looked;
    } cases[] = {
        {{1024, 768}, {20, -13}, {20, -13}},  // the middle of the map: on the player
        {{1024, 768}, {2, -1}, {8, -6}},      // a corner: the view's edges on the map's
        {{500, 900}, {20, -13}, {20, -14.4f}}, // a tall window near the top shows no void above
        {{500, 900}, {20, -29}, {20, -15.6f}}, // nor below
        {{400, 1000}, {20, -29}, {20, -15}},   // a view higher than the map centres it
    };
    for (const Case& c : cases)
    {
        camera.windowSize = c.window; // no window here: the camera keeps what it is given until it updates
        target->GetComponent<Transform>()->translation = c.player;
        follow->Update(1.0f / 60.0f);
        EXPECT_NEAR(camera.position.x, c.looked.x, 1e-4f) << c.window.x << "x" << c.window.y;
        EXPECT_NEAR(camera.position.y, c.looked.y, 1e-4f) << c.window.x << "x" << c.window.y;
    }
}

// The map's extent is kept: looking for the layers walks every object of the scene, so the camera does it
// again only when a layer starts or ends.
TEST_F(CameraFollowTest, TheMapIsLookedForAgainOnlyWhenLayersComeOrGo)
{
    Camera& camera = StartCamera();
    camera.unitSize = Vec2{16, 9};
    AddGround(Vec2{0.5f, -0.5f}); // x 0 to 40
    CameraFollow* follow = Follow(Vec2{70, -13}, 60.0f);
    // No window here: the camera keeps the size it is given until it updates.
    auto frame = [this, &camera](float dt) {
        camera.windowSize = Vec2{1024, 768}; // a view 16 units across
        manager.Update(dt);
    };
    frame(0.0f);
    for (int i = 0; i < 100; ++i)
        frame(1.0f / 60.0f);
    EXPECT_NEAR(camera.position.x, 32.0f, 1e-4f) << "the view's right edge on the map's";
    EXPECT_EQ(follow->mapSearches, 1u) << "looked for once, at the start";

    Object* east = AddGround(Vec2{40.5f, -0.5f}); // x 40 to 80
    frame(1.0f / 60.0f);
    frame(1.0f / 60.0f);
    EXPECT_NEAR(camera.position.x, 70.0f, 1e-4f) << "a new layer widens the map";
    EXPECT_EQ(follow->mapSearches, 2u);

    east->Destroy();
    for (int i = 0; i < 3; ++i)
        frame(1.0f / 60.0f);
    EXPECT_NEAR(camera.position.x, 32.0f, 1e-4f) << "a layer gone narrows it again";
    EXPECT_LE(follow->mapSearches, 4u);
}

class PlayerCheatTest : public Testing::PlayerFixture
{
protected:
    void MakeWorld(bool withPlayer)
    {
        if (withPlayer)
        {
            Object* player = Place("Player", Vec2{});
            collider = new RectangleCollider();
            controller = new PlayerController();
            controller->maxVelocity = 4.0f;
            controller->acceleration = 48.0f;
            controller->friction = 10.0f;
            player->AddComponent(collider);
            player->AddComponent(controller);
        }
        cheat = new PlayerCheat();
        Place("Cheats", Vec2{})->AddComponent(cheat);
        manager.Update(0.0f);
    }

    void Frame(std::initializer_list<int> keys)
    {
        Hold(keys);
        cheat->Update(0.0f);
    }

    RectangleCollider* collider = nullptr;
    PlayerController* controller = nullptr;
    PlayerCheat* cheat = nullptr;
};

TEST_F(PlayerCheatTest, CtrlMTogglesOncePerPressAndGivesThePlayersOwnValuesBack)
{
    MakeWorld(true);
    Frame({'M'});
    EXPECT_FALSE(cheat->active) << "M alone is not the chord";
    Frame({});
    Frame({Platform::VirtualKey::Control});
    Frame({Platform::VirtualKey::Control, 'M'});
    EXPECT_TRUE(cheat->active);
    EXPECT_FALSE(collider->enabled);
    EXPECT_EQ(controller->maxVelocity, 10000.0f);
    EXPECT_EQ(controller->acceleration, 100.0f);
    EXPECT_EQ(controller->friction, 10.0f);

    for (int i = 0; i < 3; ++i)
        Frame({Platform::VirtualKey::Control, 'M'});
    EXPECT_TRUE(cheat->active) << "held down, it toggles once";

    Frame({Platform::VirtualKey::Control});
    Frame({Platform::VirtualKey::Control, 'M'});
    EXPECT_FALSE(cheat->active);
    EXPECT_TRUE(collider->enabled);
    EXPECT_EQ(controller->maxVelocity, 4.0f);
    EXPECT_EQ(controller->acceleration, 48.0f);
}

TEST_F(PlayerCheatTest, WithoutAPlayerItOnlyFlipsAndNeverHandsOutTheUnsetValues)
{
    MakeWorld(false);
    cheat->Toggle();
    EXPECT_TRUE(cheat->active);

    // A player arrives while the cheat is on; turning it off must not give the player -1.
    Object* player = Place("Player", Vec2{});
    controller = new PlayerController();
    controller->maxVelocity = 4.0f;
    controller->acceleration = 48.0f;
    player->AddComponent(controller);
    manager.Update(0.0f);
    cheat->Toggle();
    EXPECT_FALSE(cheat->active);
    EXPECT_EQ(controller->maxVelocity, 4.0f);
    EXPECT_EQ(controller->acceleration, 48.0f);
}
}
