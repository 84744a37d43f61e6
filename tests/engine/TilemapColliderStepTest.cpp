// The wall grid and long moves: a move of a cell or more in a frame is walked through the grid, once,
// only where it can meet the grid, along the box's motion since its Physics step (pushes, wall stops and
// its parents' own steps included); whatever placed the box this frame (a teleport, a respawn, a parent
// set somewhere, an anchor) is not a move through the map.
#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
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
// Whether a box (centre, size) overlaps a solid cell of a grid at the origin with unit cells, by more
// than a hair.
bool OverlapsWall(const TilemapCollider& grid, Vec2 center, Vec2 size)
{
    const float hair = 1e-4f;
    for (int row = 0; row < grid.height; ++row)
        for (int column = 0; column < grid.width; ++column)
            if (grid.IsSolidCell(column, row) && center.x + size.x / 2 > column - 0.5f + hair &&
                center.x - size.x / 2 < column + 0.5f - hair && center.y + size.y / 2 > -row - 0.5f + hair &&
                center.y - size.y / 2 < -row + 0.5f - hair)
                return true;
    return false;
}

// Sets its object's translation on its second update (the first is the scene's start), after the
// object's own Physics has stepped: a teleport, as a scripted move makes one.
class PlaceOnUpdate : public BaseComponent
{
public:
    explicit PlaceOnUpdate(Vec2 to_) : BaseComponent("PlaceOnUpdate"), to(to_) {}
    BaseComponent* Clone() const override { return new PlaceOnUpdate(*this); }
    void Update(float) override
    {
        if (++updates != 2)
            return;
        Transform* transform = GetOwner()->GetComponent<Transform>();
        transform->translation = to;
        transform->isDirty = true;
    }

private:
    Vec2 to;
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

// Counts the contacts the walls report.
class WallContacts : public BaseComponent
{
public:
    WallContacts() : BaseComponent("WallContacts") {}
    BaseComponent* Clone() const override { return new WallContacts(*this); }
    void OnCollisionEnter(Object* other) override { count += other->name == "TilemapCollider-Walls"; }
    void OnCollisionStay(Object* other) override { count += other->name == "TilemapCollider-Walls"; }
    int count = 0;
};

Object* MakeObject(const std::string& name, Vec2 translation, float drawPriority)
{
    Object* object = new Object(name);
    Transform* transform = new Transform();
    transform->translation = translation;
    object->AddComponent(transform);
    object->drawPriority = drawPriority;
    return object;
}

// A moving box of size `size` in its own frame; it sorts before the walls (draw priority 1).
Object* MakeBox(Vec2 translation, Vec2 velocity, Vec2 size = {1, 1})
{
    Object* box = MakeObject("Box", translation, -1.0f);
    Physics* physics = new Physics();
    physics->velocity = velocity;
    box->AddComponent(physics);
    RectangleCollider* collider = new RectangleCollider();
    collider->scaleOffset = size;
    box->AddComponent(collider);
    box->AddComponent(new WallContacts());
    return box;
}

void Adopt(Object* parent, Object* child)
{
    child->parent = parent;
    parent->children.push_back(child);
}
}

// A box set from (2, -4.5) to (8, -4.5) after its step, across a wall column at x = 5 of a 12 x 10 map,
// lands where it was put; so does one whose every move is its own but the world counts otherwise.
TEST(TilemapColliderStepTest, WhatPlacesTheBoxIsNotWalkedThroughTheMap)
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
         [](ObjectManager& manager) {
             Object* parent = MakeObject("Raft", {0, 0}, 0.0f); // updates after the child's step
             parent->AddComponent(new PlaceOnUpdate({6, 0}));
             Object* box = MakeBox({2, -4.5f}, {0.5f, 0});
             Adopt(parent, box);
             manager.AddObject(parent);
             return box;
         },
         8.0f + 0.5f / 60.0f, 1e-4f, 0},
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
        EXPECT_FLOAT_EQ(at.y, -4.5f) << c.what;
        EXPECT_EQ(box->GetComponent<WallContacts>()->count, c.contacts) << c.what;
        manager.Exit();
    }
    engine.systems.erase(std::find(engine.systems.begin(), engine.systems.end(), platform));
    delete platform;
}

// A step longer than a cell may cross a free row or column into a wall beyond it, which the frame's
// test, looking one row or column ahead, cannot see.
TEST(TilemapColliderStepTest, AStepOfOneToTwoCellsIsWalkedOnEitherAxis)
{
    // A wall down column 3 and one along row 3; the box starts in cell (1, 1), 0.1 from its right or
    // lower edge, and runs at the wall across the free cell between.
    const Cells walls{{3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {0, 3}, {1, 3}, {2, 3}, {4, 3}};
    struct Way
    {
        const char* what;
        Vec2 from, direction;
    } ways[] = {{"right", {0.9f, -1}, {1, 0}}, {"down", {1, -0.9f}, {0, -1}}};
    for (float length : {1.2f, 1.5f, 1.9f})
        for (const Way& way : ways)
        {
            const Vec2 to{way.from.x + way.direction.x * length, way.from.y + way.direction.y * length};
            WallScene scene(walls, way.from, to);
            EXPECT_TRUE(scene.Pass()) << length << " cells " << way.what;
            const Vec2 at = scene.MoverTransform().translation;
            // The leading edge ends short of the wall's face, at x = 2.5 or y = -2.5, within a piece.
            const float lead = way.direction.x != 0.0f ? at.x + 0.5f : -(at.y - 0.5f);
            EXPECT_LE(lead, 2.5f) << length << " cells " << way.what;
            EXPECT_GT(lead, 2.5f - 0.1f) << length << " cells " << way.what;
        }
}

// Only the stretch of a step that comes within reach of the grid is walked: a step of a billion cells
// ends at once, at the wall or where it was going.
TEST(TilemapColliderStepTest, AHugeStepIsWalkedOnlyWhereItCanMeetTheGrid)
{
    const float huge = 1.0e9f;
    struct Case
    {
        const char* what;
        Vec2 from, delta;
        float x; // where the centre ends; beside a wall within a piece
        bool stopped;
    } cases[] = {
        {"a hundred thousand cells from inside", {1, -1}, {1.0e5f, 0}, 2.0f, true}, // fails fast if unbounded
        {"from inside, at the wall", {1, -1}, {huge, 0}, 2.0f, true},
        {"from far away, through the grid to the wall", {-huge, -1}, {2 * huge, 0}, 2.0f, true},
        {"along a row far off the grid", {1, -20}, {huge, 0}, huge, false},
    };
    for (const Case& c : cases)
    {
        WallScene scene({{3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}}, c.from, {c.from.x + c.delta.x, c.from.y + c.delta.y});
        EXPECT_EQ(scene.Pass(), c.stopped) << c.what;
        EXPECT_NEAR(scene.MoverTransform().translation.x, c.x, c.stopped ? 0.07f : 64.0f) << c.what;
        // Across the grid and two cells either side, and the box's own width: at most 10 cells of pieces,
        // a sixteenth of a cell each.
        ASSERT_LE(scene.grid->sweepPieces, 10u * 16u + 1u) << c.what;
    }
}

// The contact test and the stop that follows it walk a long step once between them.
TEST(TilemapColliderStepTest, ALongStepIsWalkedOncePerFrame)
{
    const Cells walls{{3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}};
    WallScene stopOnly(walls, {0, -1}, {4.2f, -1});
    stopOnly.grid->OnCollisionEnter(stopOnly.mover);
    const uint64_t once = stopOnly.grid->sweepPieces;
    ASSERT_GT(once, 0u);

    WallScene pass(walls, {0, -1}, {4.2f, -1});
    ASSERT_TRUE(pass.Pass());
    EXPECT_EQ(pass.grid->sweepPieces, once);
    EXPECT_FLOAT_EQ(pass.MoverTransform().translation.x, stopOnly.MoverTransform().translation.x);
}

// Each axis scans along the other's extent from before a piece, so a leading corner that enters a
// wall's row and column in the same piece met neither scan and ended inside the wall.
TEST(TilemapColliderStepTest, ALongDiagonalStepMeetsTheWallItsCornerRunsInto)
{
    // One wall cell at (3, 3); the box's lower right corner runs straight at that cell's upper left one.
    WallScene corner({{3, 3}}, {1, -1}, {3.2f, -3.2f});
    EXPECT_TRUE(corner.Pass());
    const Vec2 at = corner.MoverTransform().translation;
    EXPECT_FALSE(OverlapsWall(*corner.grid, at, {1, 1})) << "ended at " << at.x << ", " << at.y;
    EXPECT_TRUE(std::fabs(at.x - 3.2f) < 1e-5f || std::fabs(at.y + 3.2f) < 1e-5f)
        << "one axis slides past the corner: " << at.x << ", " << at.y;

    // Random walls and long steps in every direction: none ends in a wall.
    std::mt19937 random(28);
    auto real = [&random](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
    int steps = 0;
    while (steps < 1500)
    {
        const Vec2 size{real(0.2f, 1.4f), real(0.2f, 1.4f)};
        const Vec2 from{real(2, 17), real(-17, -2)};
        const float angle = real(0, 6.2831853f), length = real(1, 6);
        const Vec2 to{from.x + std::cos(angle) * length, from.y + std::sin(angle) * length};
        if (std::fabs(to.x - from.x) < 1 && std::fabs(to.y - from.y) < 1)
            continue; // a short step: the frame's own test
        Cells solid;
        for (int row = 0; row < 20; ++row)
            for (int column = 0; column < 20; ++column)
                if (real(0, 1) < 0.15f)
                    solid.push_back({column, row});
        WallScene scene(solid, from, to, size, 20, 20);
        if (OverlapsWall(*scene.grid, from, size))
            continue;
        ++steps;
        scene.Pass();
        const Vec2 end = scene.MoverTransform().translation;
        ASSERT_FALSE(OverlapsWall(*scene.grid, end, size))
            << "from " << from.x << ", " << from.y << " to " << to.x << ", " << to.y << " (size " << size.x << " x "
            << size.y << ") ended at " << end.x << ", " << end.y;
    }
}

namespace
{
// The names of the objects its own object entered contact with, in order, one space apart.
class EnterLog : public BaseComponent
{
public:
    EnterLog() : BaseComponent("EnterLog") {}
    BaseComponent* Clone() const override { return new EnterLog(*this); }
    void OnCollisionEnter(Object* other) override
    {
        const std::string what = other->name == "TilemapCollider-Walls" ? "Walls" : other->name;
        names += names.empty() ? what : " " + what;
    }
    std::string names;
};

// A box with an enter log, sorted by this draw priority; it rests until RunFrame sets it going.
Object* MakeLoggedBox(Vec2 translation, Vec2 size, float drawPriority)
{
    Object* box = MakeBox(translation, {0, 0}, size);
    box->drawPriority = drawPriority;
    box->AddComponent(new EnterLog());
    return box;
}

// Runs the start frame, sets the box going, and runs one frame of dt; returns where the box stands in
// the world.
Vec2 RunFrame(ObjectManager& manager, Object* box, Vec2 velocity, float dt)
{
    manager.Update(0.0f);
    box->GetComponent<Physics>()->velocity = velocity;
    manager.Update(dt);
    return box->GetComponent<Transform>()->GetWorldTranslation(false, false);
}

std::string Where(Vec2 at, const Object* box)
{
    return "ended at " + std::to_string(at.x) + ", " + std::to_string(at.y) + " with enters \"" +
           box->GetComponent<EnterLog>()->names + "\"";
}

Cells Column(int column, int rows)
{
    Cells cells;
    for (int row = 0; row < rows; ++row)
        cells.push_back({column, row});
    return cells;
}
}

// A box steps three cells right in a quarter-second frame, through the wall down x = 5, and a block at
// its destination pushes it: back along its way (which stops it dead) or aside. Whichever pair the
// contact pass takes first, the box ends short of the wall; so does a box riding a parent that stands
// still.
TEST(TilemapColliderStepTest, AStepIsWalkedWhateverPushesTheBoxAfterIt)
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
TEST(TilemapColliderStepTest, ARiderIsWalkedAlongThePathItReallyTakes)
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

// A 0.5 x 0.3 box whose centre is in a free cell and whose leading edge is already inside a wall moves 4
// cells in a one-second frame, each way: it does not move on; one clear of the wall stops at it; one
// whose wall lies behind its centre leaves the wall.
TEST(TilemapColliderStepTest, ABoxOverAWallsEdgeIsNotCarriedThroughIt)
{
    struct Way
    {
        const char* what;
        Vec2 direction;
        float face; // the wall's near face along the way: the wall is column 2 or row 2
    } ways[] = {
        {"right", {1, 0}, 1.5f}, {"left", {-1, 0}, 2.5f}, {"up", {0, 1}, -2.5f}, {"down", {0, -1}, -1.5f}};
    struct Case
    {
        float gap;  // from the centre to the wall's near face, against the way; negative: beyond its far face
        bool moves; // ends where the frame takes it; otherwise at the start or the wall
    } cases[] = {{0.1f, false}, {0.2f, false}, {0.3f, false}, {-0.1f, true}};
    for (const Way& way : ways)
        for (const Case& c : cases)
        {
            const bool across = way.direction.x != 0.0f;
            const float sign = across ? way.direction.x : way.direction.y;
            // Beyond the far face: the wall is one cell thick.
            const float along = c.gap > 0.0f ? way.face - sign * c.gap : way.face + sign * (1 - c.gap);
            const Vec2 start = across ? Vec2{along, -5} : Vec2{5, along};
            const Vec2 size = across ? Vec2{0.5f, 0.3f} : Vec2{0.3f, 0.5f};
            ObjectManager manager;
            manager.AddObject(MakeWalls(across ? Column(2, 10) : Cells{{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2},
                                                                         {6, 2}, {7, 2}, {8, 2}, {9, 2}},
                                        10, 10));
            Object* box = MakeLoggedBox(start, size, 0.0f);
            manager.AddObject(box);
            const Vec2 at = RunFrame(manager, box, {way.direction.x * 4, way.direction.y * 4}, 1.0f);
            const std::string what = std::string(way.what) + " from " + std::to_string(along) + ": " + Where(at, box);
            const float end = across ? at.x : at.y;
            EXPECT_FLOAT_EQ(across ? at.y : at.x, across ? start.y : start.x) << what;
            if (c.moves)
                EXPECT_FLOAT_EQ(end, along + sign * 4) << what;
            else if (c.gap < 0.25f)
                EXPECT_FLOAT_EQ(end, along) << what << ": already over the wall, it stays";
            else
            {
                // Its leading edge ends within a walking piece of the face.
                const float lead = (end + sign * 0.25f) * sign;
                EXPECT_LE(lead, way.face * sign) << what;
                EXPECT_GT(lead, way.face * sign - 1.0f / 16) << what;
            }
            EXPECT_EQ(box->GetComponent<EnterLog>()->names, c.moves ? "" : "Walls") << what;
            manager.Exit();
        }
}

// A rider on a parent of width scale 0 cannot be moved across by its own translation: when its parent
// carries it into a wall, the stop across is left undone rather than dividing by nothing.
TEST(TilemapColliderStepTest, AnAxisItsTranslationCannotMoveIsLeftWhereTheParentTookIt)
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
TEST(TilemapColliderStepTest, TwoWallGridsBothStopALongStep)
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
TEST(TilemapColliderStepTest, AStepOfAnEarlierFrameIsNotWalkedAgain)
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
