// The wall grid and long Physics steps: a step of a cell or more is walked through the grid, once, only
// where it can meet the grid, and only the step: whatever else placed the box this frame (a teleport, a
// respawn, a parent, an anchor) is not a move through the map.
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
TEST(TilemapColliderStepTest, OnlyThePhysicsStepIsWalkedThroughTheMap)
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
