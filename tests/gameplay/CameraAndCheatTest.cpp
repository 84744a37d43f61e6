// The camera easing after the player, and the developer's Ctrl+M switch on the player's walls and speed.
#include <gtest/gtest.h>

#include "engine/RectangleCollider.h"
#include "engine/graphics/GraphicsSystem.h"
#include "gameplay/CameraFollow.h"
#include "gameplay/PlayerCheat.h"
#include "gameplay/PlayerController.h"
#include "platform/WindowMessages.h"
#include "tests/gameplay/PlayerFixture.h"
#include "tests/support/LogCapture.h"

using namespace R37;

namespace
{
using CameraFollowTest = Testing::PlayerFixture;

TEST_F(CameraFollowTest, SnapsOntoItsObjectThenCoversItsShareOfTheDistance)
{
    GraphicsSystem* graphics = engine.AddSystem<GraphicsSystem>();
    {
        Testing::LogCapture quiet(TraceError);
        graphics->Initialize(); // no window: the camera without a GPU
    }
    Camera& camera = graphics->camera;
    camera.position = Vec2{-50.0f, 50.0f};
    Object* target = Place("Player", Vec2{4.0f, -2.0f});
    CameraFollow* follow = new CameraFollow();
    follow->lerpScale = 2.0f;
    target->AddComponent(follow);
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
