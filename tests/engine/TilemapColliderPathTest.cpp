// The path the wall grid walks a long move along: the box's motion since its Physics step, pushes, wall
// stops and its parents' own steps included, whichever pair of the contact pass comes first; whatever
// placed the box this frame (a teleport, a respawn, a parent set somewhere, an anchor) is not a move
// through the map, and a step from an earlier frame is not walked again.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/EngineCore.h"
#include "engine/ObjectManager.h"
#include "engine/PlatformSystem.h"
#include "tests/engine/WallGrid.h"

using namespace R37;
using namespace R37::Testing;

namespace
{
// Sets its object's translation on its second update (the first is the scene's start), after the
// object's own Physics has stepped: a teleport, as a scripted move makes one; or only its height, as a
// lift or a ladder's script does.
class PlaceOnUpdate : public BaseComponent
{
public:
    explicit PlaceOnUpdate(Vec2 to_, bool heightOnly_ = false)
        : BaseComponent("PlaceOnUpdate"), to(to_), heightOnly(heightOnly_)
    {
    }
    BaseComponent* Clone() const override { return new PlaceOnUpdate(*this); }
    void Update(float) override
    {
        if (++updates != 2)
            return;
        Transform* transform = GetOwner()->GetComponent<Transform>();
        if (!heightOnly)
            transform->translation.x = to.x;
        transform->translation.y = to.y;
        transform->isDirty = true;
    }

private:
    Vec2 to;
    bool heightOnly;
    int updates = 0;
};

// Sends its object back to a spawn point when it touches the object named "Hazard".
class RespawnOnHazard : public BaseComponent
{
public:
    explicit RespawnOnHazard(Vec2 spawn_) : BaseComponent("RespawnOnHazard"), spawn(spawn_) {}
    BaseComponent* Clone() const override { return new RespawnOnHazard(*this); }
    void OnCollisionEnter(Object* other) override
    {
        if (other->name != "Hazard")
            return;
        Transform* transform = GetOwner()->GetComponent<Transform>();
        transform->translation = spawn;
        transform->isDirty = true;
    }

private:
    Vec2 spawn;
};

// A box at (2, -4.5) on a parent at the origin that is set 6 to the right after the box's step; with
// Physics of its own, the parent steps before it is set.
Object* RideAPlacedRaft(ObjectManager& manager, bool raftSteps)
{
    Object* parent = MakeObject("Raft", {0, 0}, 0.0f); // updates after the child's step
    if (raftSteps)
    {
        Physics* raft = new Physics();
        raft->velocity = Vec2{0.5f, 0};
        parent->AddComponent(raft);
    }
    parent->AddComponent(new PlaceOnUpdate({6, 0}));
    Object* box = MakeBox({2, -4.5f}, {0.5f, 0});
    Adopt(parent, box);
    manager.AddObject(parent);
    return box;
}
}

// A box set from (2, -4.5) to (8, -4.5) after its step, across a wall column at x = 5 of a 12 x 10 map,
// lands where it was put, whether it or a parent was set there, and so does one set down across a wall
// row; so does one whose every move is its own but the world counts otherwise.
TEST(TilemapColliderPathTest, WhatPlacesTheBoxIsNotWalkedThroughTheMap)
{
    EngineCore& engine = EngineCore::GetInstance();
    PlatformSystem* platform = engine.AddSystem(new PlatformSystem()); // anchors read its window size
    platform->settings.width = 1024;
    platform->settings.height = 768;
    Cells column;
    for (int row = 0; row < 10; ++row)
        column.push_back({5, row});

    struct Case
    {
        const char* what;
        float dt;
        // Adds what the case needs beside the walls; returns the box.
        std::function<Object*(ObjectManager&)> build;
        float x;         // the box's world x after the frame
        float tolerance;
        int contacts;    // the walls' contacts with the box
        float y = -4.5f; // and its world y
    } cases[] = {
        {"a teleport after the step", 1.0f / 60.0f,
         [](ObjectManager& manager) {
             Object* box = MakeBox({2, -4.5f}, {0.5f, 0});
             box->AddComponent(new PlaceOnUpdate({8, -4.5f}));
             manager.AddObject(box);
             return box;
         },
         8.0f, 0.0f, 0},
        {"a respawn in a collision callback", 1.0f / 60.0f,
         [](ObjectManager& manager) {
             Object* box = MakeBox({2, -4.5f}, {0.5f, 0});
             box->AddComponent(new RespawnOnHazard({8, -4.5f}));
             manager.AddObject(box);
             // Met in the frame's step; tested after the box, before the walls.
             Object* hazard = MakeObject("Hazard", {3.005f, -4.5f}, 0.0f);
             RectangleCollider* trigger = new RectangleCollider();
             trigger->isTrigger = true;
             hazard->AddComponent(trigger);
             manager.AddObject(hazard);
             return box;
         },
         8.0f, 0.0f, 0},
        {"a parent carrying its child", 1.0f / 60.0f,
         [](ObjectManager& manager) { return RideAPlacedRaft(manager, false); }, 8.0f + 0.5f / 60.0f, 1e-4f, 0},
        {"a parent with Physics carrying its child", 1.0f / 60.0f,
         [](ObjectManager& manager) { return RideAPlacedRaft(manager, true); }, 8.0f + 0.5f / 60.0f, 1e-4f, 0},
        {"a box set down across a wall row", 1.0f / 60.0f,
         [](ObjectManager& manager) {
             Cells row;
             for (int column = 0; column < 12; ++column)
                 row.push_back({column, 7});
             manager.AddObject(MakeWalls(row, 12, 10));
             Object* box = MakeBox({2, -4.5f}, {0.5f, 0});
             box->AddComponent(new PlaceOnUpdate({0, -9}, true));
             manager.AddObject(box);
             return box;
         },
         2.0f + 0.5f / 60.0f, 1e-4f, 0, -9.0f},
        {"a box anchored to the window's left edge, drifting", 1.0f / 60.0f,
         [](ObjectManager& manager) {
             Object* box = MakeBox({514, -4.5f}, {0.01f, 0}); // world x 2
             box->GetComponent<Transform>()->xAnchor = XAnchorLeft;
             manager.AddObject(box);
             return box;
         },
         2.0f + 0.01f / 60.0f, 1e-4f, 0},
        {"an anchored box walking into the wall", 1.0f / 60.0f,
         [](ObjectManager& manager) {
             Object* box = MakeBox({515.99f, -4.5f}, {3, 0}); // world x 3.99: its right edge 0.01 from the wall
             box->GetComponent<Transform>()->xAnchor = XAnchorLeft;
             manager.AddObject(box);
             return box;
         },
         3.99f, 1e-4f, 1},
        {"a rider of a scale-2 parent, a one-second frame", 1.0f,
         [](ObjectManager& manager) {
             Object* parent = MakeObject("Raft", {0, 0}, 0.0f);
             parent->GetComponent<Transform>()->scale = {2, 2};
             Object* box = MakeBox({1, -2.25f}, {3, 0}, {0.5f, 0.5f}); // world (2, -4.5), a unit box
             Adopt(parent, box);
             manager.AddObject(parent);
             return box;
         },
         3.97f, 0.035f, 1}, // stopped within a walking piece of the wall's face at 4.5
    };
    for (const Case& c : cases)
    {
        ObjectManager manager;
        manager.AddObject(MakeWalls(column, 12, 10));
        Object* box = c.build(manager);
        manager.Update(0.0f);
        manager.Update(c.dt);
        const Vec2 at = box->GetComponent<Transform>()->GetWorldTranslation(false, false);
        EXPECT_NEAR(at.x, c.x, c.tolerance) << c.what;
        EXPECT_FLOAT_EQ(at.y, c.y) << c.what;
        EXPECT_EQ(box->GetComponent<WallContacts>()->count, c.contacts) << c.what;
        manager.Exit();
    }
    engine.systems.erase(std::find(engine.systems.begin(), engine.systems.end(), platform));
    delete platform;
}

// A box steps three cells right in a quarter-second frame, through the wall down x = 5, and a block at
// its destination pushes it: back along its way (which stops it dead) or aside. Whichever pair the
// contact pass takes first, the box ends short of the wall; so does a box riding a parent that stands
// still.
TEST(TilemapColliderPathTest, AStepIsWalkedWhateverPushesTheBoxAfterIt)
{
    struct Case
    {
        const char* what;
        Vec2 block;          // a static unit block's centre
        float blockPriority; // 0: its pair with the box comes before the walls' pair; 2: after
        float y;             // where the box ends across its way
        const char* enters;
        bool rider = false;  // the box is the child of an object at the origin without Physics
    } cases[] = {
        {"pushed back, the block's pair first", {6.6f, -4.5f}, 0.0f, -4.5f, "Block Walls"},
        {"pushed back, the walls' pair first", {6.6f, -4.5f}, 2.0f, -4.5f, "Walls"},
        {"pushed aside, the block's pair first", {5.9f, -5.2f}, 0.0f, -4.5f + 1.51f * 0.05f, "Block Walls"},
        {"pushed aside, the walls' pair first", {5.9f, -5.2f}, 2.0f, -4.5f, "Walls"},
        {"a rider, pushed back, the block's pair first", {6.6f, -4.5f}, 0.0f, -4.5f, "Block Walls", true},
        {"a rider, pushed aside, the block's pair first", {5.9f, -5.2f}, 0.0f, -4.5f + 1.51f * 0.05f, "Block Walls",
         true},
    };
    for (const Case& c : cases)
    {
        ObjectManager manager;
        manager.AddObject(MakeWalls(Column(5, 10), 12, 10)); // draw priority 1
        Object* box = MakeLoggedBox({2.9f, -4.5f}, {0.5f, 0.5f}, -1.0f);
        if (c.rider)
        {
            Object* dock = MakeObject("Dock", {0, 0}, 5.0f);
            Adopt(dock, box);
            manager.AddObject(dock);
        }
        else
            manager.AddObject(box);
        Object* block = MakeObject("Block", c.block, c.blockPriority);
        block->AddComponent(new RectangleCollider());
        manager.AddObject(block);
        const Vec2 at = RunFrame(manager, box, {12, 0}, 0.25f);
        // Its right edge ends within a walking piece of the wall's face at x = 4.5.
        EXPECT_LE(at.x + 0.25f, 4.5f) << c.what << ": " << Where(at, box);
        EXPECT_GT(at.x + 0.25f, 4.5f - 1.0f / 16) << c.what << ": " << Where(at, box);
        EXPECT_NEAR(at.y, c.y, 1e-4f) << c.what << ": " << Where(at, box);
        EXPECT_EQ(box->GetComponent<EnterLog>()->names, c.enters) << c.what;
        EXPECT_EQ(box->GetComponent<Physics>()->velocity.x, 0.0f) << c.what;
        manager.Exit();
    }
}

// A rider with its own Physics steps two cells right in a half-second frame while its parent's Physics
// takes it three rows down. Its path runs from where its step began to where it ends: diagonally when
// the parent moves after it, along row 4 when the parent moved first. The same world on a parent of
// scale 2 stops where a parent of scale 1 does, on the axis only the parent moved too. A rider that
// does not move by itself is carried, as in short frames.
TEST(TilemapColliderPathTest, ARiderIsWalkedAlongThePathItReallyTakes)
{
    struct Case
    {
        const char* what;
        float parentPriority; // the rider's is 0
        std::pair<int, int> wall;
        Vec2 end;        // the rider's world centre at the end, within a walking piece
        bool stopped;
        float scale = 1; // the parent's
        float speed = 4; // the rider's own
    } cases[] = {
        {"parent after, a wall on the rider's own row only", 1.0f, {3, 1}, {3, -4}, false},
        {"parent after, a wall on the diagonal", 1.0f, {2, 3}, {3, -2.25f}, true},
        {"parent first, a wall on row 4", -1.0f, {3, 4}, {2.25f, -4}, true},
        {"parent first, a wall on the rider's old row", -1.0f, {3, 1}, {3, -4}, false},
        {"parent of scale 2 after, a wall on the diagonal", 1.0f, {2, 3}, {3, -2.25f}, true, 2.0f},
        {"parent of scale 2 first, a wall on row 4", -1.0f, {3, 4}, {2.25f, -4}, true, 2.0f},
        // A resting box never touches the walls, in short frames or long ones.
        {"a resting rider, parent after, a wall on its way down", 1.0f, {1, 3}, {1, -4}, false, 1.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        ObjectManager manager;
        Object* walls = MakeWalls({c.wall}, 8, 8);
        manager.AddObject(walls);
        Object* parent = MakeObject("Raft", {0, 0}, c.parentPriority);
        parent->GetComponent<Transform>()->scale = {c.scale, c.scale};
        Physics* raft = new Physics();
        raft->velocity = Vec2{0, -6};
        parent->AddComponent(raft);
        // In the parent's units: the same world box and step whatever its scale.
        Object* rider = MakeLoggedBox({1 / c.scale, -1 / c.scale}, {0.5f / c.scale, 0.5f / c.scale}, 0.0f);
        Adopt(parent, rider);
        manager.AddObject(parent);
        const Vec2 at = RunFrame(manager, rider, {c.speed / c.scale, 0}, 0.5f);
        EXPECT_NEAR(at.x, c.end.x, 1.0f / 16) << c.what << ": " << Where(at, rider);
        EXPECT_NEAR(at.y, c.end.y, 1.0f / 16) << c.what << ": " << Where(at, rider);
        EXPECT_FALSE(OverlapsWall(*walls->GetComponent<TilemapCollider>(), at, {0.5f, 0.5f}))
            << c.what << ": " << Where(at, rider);
        EXPECT_EQ(rider->GetComponent<EnterLog>()->names, c.stopped ? "Walls" : "") << c.what;
        manager.Exit();
    }
}

// A rider on a parent of width scale 0 cannot be moved across by its own translation: when its parent
// carries it into a wall, the stop across is left undone rather than dividing by nothing.
TEST(TilemapColliderPathTest, AnAxisItsTranslationCannotMoveIsLeftWhereTheParentTookIt)
{
    ObjectManager manager;
    manager.AddObject(MakeWalls(Column(2, 8), 8, 8));
    Object* parent = MakeObject("Raft", {0, 0}, 1.0f);
    parent->GetComponent<Transform>()->scale = {0, 1};
    Physics* raft = new Physics();
    raft->velocity = Vec2{6, 0};
    parent->AddComponent(raft);
    Object* rider = MakeLoggedBox({0, -1}, {1, 0.5f}, 0.0f);
    Adopt(parent, rider);
    manager.AddObject(parent);
    const Vec2 at = RunFrame(manager, rider, {0, -4}, 0.5f);
    const Vec2 local = rider->GetComponent<Transform>()->translation;
    EXPECT_TRUE(std::isfinite(local.x) && std::isfinite(local.y)) << local.x << ", " << local.y;
    EXPECT_FLOAT_EQ(at.x, 3) << Where(at, rider);
    manager.Exit();
}

// A box steps four cells right in a quarter-second frame into a scene with two wall grids, down x = 5
// and x = 3. Whichever grid's pair comes first, it stops at the nearer wall: the first grid's stop is
// part of its motion, which the second walks.
TEST(TilemapColliderPathTest, TwoWallGridsBothStopALongStep)
{
    for (float second : {2.0f, 0.5f}) // the grid down x = 3 after the other, or before it
    {
        ObjectManager manager;
        manager.AddObject(MakeWalls(Column(5, 10), 12, 10)); // draw priority 1
        Object* near = MakeWalls(Column(3, 10), 12, 10);
        near->drawPriority = second;
        manager.AddObject(near);
        Object* box = MakeLoggedBox({0.9f, -4.5f}, {0.5f, 0.5f}, -1.0f);
        manager.AddObject(box);
        const Vec2 at = RunFrame(manager, box, {16, 0}, 0.25f);
        EXPECT_LE(at.x + 0.25f, 2.5f) << Where(at, box);
        EXPECT_GT(at.x + 0.25f, 2.5f - 1.0f / 16) << Where(at, box);
        manager.Exit();
    }
}

// A rider whose Physics is switched off after a long step of its own is carried down by its parent the
// next frame: that step is not walked again with the carry, which would cut the corner into a wall.
TEST(TilemapColliderPathTest, AStepOfAnEarlierFrameIsNotWalkedAgain)
{
    ObjectManager manager;
    manager.AddObject(MakeWalls({{2, 3}}, 8, 8));
    Object* parent = MakeObject("Raft", {0, 0}, 1.0f);
    Physics* raft = new Physics();
    parent->AddComponent(raft);
    Object* rider = MakeLoggedBox({1, -1}, {0.5f, 0.5f}, 0.0f);
    Adopt(parent, rider);
    manager.AddObject(parent);
    Vec2 at = RunFrame(manager, rider, {4, 0}, 0.5f);
    ASSERT_FLOAT_EQ(at.x, 3) << Where(at, rider);

    rider->GetComponent<Physics>()->enabled = false;
    raft->velocity = Vec2{0, -6};
    manager.Update(0.5f);
    at = rider->GetComponent<Transform>()->GetWorldTranslation(false, false);
    EXPECT_FLOAT_EQ(at.x, 3) << Where(at, rider);
    EXPECT_FLOAT_EQ(at.y, -4) << Where(at, rider);
    EXPECT_EQ(rider->GetComponent<EnterLog>()->names, "") << Where(at, rider);
    manager.Exit();
}
