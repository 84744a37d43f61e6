// The wall grid: which points are inside, when a moving box touches it, and how the box is stopped, on a
// 5 x 5 grid at the origin with unit cells (cell (c, r) centred at (c, -r)).
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/CircleCollider.h"
#include "engine/Object.h"
#include "engine/ObjectManager.h"
#include "engine/Physics.h"
#include "engine/RectangleCollider.h"
#include "engine/TilemapCollider.h"
#include "engine/Transform.h"
#include "tests/engine/WallGrid.h"
#include "tests/support/ImGuiCapture.h"

using namespace R37;
using namespace R37::Testing;

TEST(TilemapColliderTest, SolidPointsOwnTheirLeftAndUpperFacesOnly)
{
    WallScene scene({{2, 1}, {3, 1}}, {0, 0}, {0, 0});
    TilemapCollider& grid = *scene.grid;
    grid.IsColliding(nullptr); // the corner is refreshed at every test
    EXPECT_FLOAT_EQ(grid.topLeft.x, -0.5f);
    EXPECT_FLOAT_EQ(grid.topLeft.y, 0.5f);

    struct Case
    {
        Vec2 point;
        bool solid;
        const char* what;
    } cases[] = {
        {{2.0f, -1.0f}, true, "inside"},
        {{1.5f, -1.0f}, true, "left face, free cell before it"},
        {{2.0f, -0.5f}, true, "upper face, free cell above"},
        {{2.5f, -1.0f}, false, "seam between two solid cells"},
        {{3.5f, -1.0f}, false, "right face of the last solid cell"},
        {{2.0f, -1.5f}, false, "lower face"},
        {{1.0f, -1.0f}, false, "free cell"},
        {{-0.6f, 0.0f}, false, "left of the grid"},
        {{2.0f, 0.6f}, false, "above the grid"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid.IsSolidPoint(c.point), c.solid) << c.what;

    grid.cells.resize(7); // a short list from bad data: the missing cells are free, nothing is read past it
    EXPECT_FALSE(grid.IsSolidPoint({2.0f, -1.0f}));
    EXPECT_FALSE(grid.IsSolidCell(3, 1));
}

TEST(TilemapColliderTest, OnlyMovingBoxesTouchTheWalls)
{
    struct Case
    {
        Vec2 center;
        bool contact;
        const char* what;
    } cases[] = {
        {{0.9f, -1.0f}, false, "clear of the wall"},
        {{1.2f, -1.0f}, true, "overlapping"},
        {{1.0f, -1.0f}, true, "right edge on the wall's left face"},
    };
    for (const Case& c : cases)
    {
        WallScene scene({{2, 1}}, {c.center.x - 0.05f, c.center.y}, c.center);
        EXPECT_EQ(scene.grid->IsColliding(scene.mover->collider), c.contact) << c.what;
    }

    WallScene resting({{2, 1}}, {2, -1}, {2, -1});
    resting.MoverPhysics().velocity = Vec2{};
    EXPECT_FALSE(resting.grid->IsColliding(resting.mover->collider)) << "a resting box inside a wall";

    Object ball("Ball");
    ball.AddComponent(new Transform());
    ball.AddComponent(new Physics());
    CircleCollider* circle = new CircleCollider();
    circle->radius = 5;
    ball.AddComponent(circle);
    ball.Initialize();
    EXPECT_FALSE(resting.grid->IsColliding(circle)) << "circles never touch the walls";
    ball.Exit();
}

TEST(TilemapColliderTest, TheResponseStopsEachAxisThatEntersAWall)
{
    struct Case
    {
        const char* what;
        Vec2 from, to;
        bool stopX, stopY;
    } cases[] = {
        {"right into the wall", {0.9f, -1.0f}, {1.1f, -1.0f}, true, false},
        {"right along another row", {0.9f, -3.0f}, {1.1f, -3.0f}, false, false},
        {"left into the wall", {3.1f, -1.0f}, {2.9f, -1.0f}, true, false},
        {"up into the wall", {2.0f, -2.1f}, {2.0f, -1.9f}, false, true},
        {"down into the wall", {2.0f, 0.1f}, {2.0f, -0.1f}, false, true},
        {"diagonally into its corner", {0.9f, -2.1f}, {1.1f, -1.9f}, false, false},
        {"away from the wall", {1.1f, -1.0f}, {0.9f, -1.0f}, false, false},
    };
    for (const Case& c : cases)
    {
        WallScene scene({{2, 1}}, c.from, c.to);
        Vec2 velocity = scene.MoverPhysics().velocity;
        scene.grid->OnCollisionEnter(scene.mover);
        const Vec2 at = scene.MoverTransform().translation;
        const Vec2 v = scene.MoverPhysics().velocity;
        EXPECT_FLOAT_EQ(at.x, c.stopX ? c.from.x : c.to.x) << c.what;
        EXPECT_FLOAT_EQ(at.y, c.stopY ? c.from.y : c.to.y) << c.what;
        EXPECT_EQ(v.x, c.stopX ? 0.0f : velocity.x) << c.what;
        EXPECT_EQ(v.y, c.stopY ? 0.0f : velocity.y) << c.what;
        EXPECT_EQ(scene.MoverPhysics().acceleration.x, 0.0f) << c.what << ": cleared, stopped or not";
        EXPECT_EQ(scene.MoverPhysics().acceleration.y, 0.0f) << c.what;
        EXPECT_TRUE(scene.MoverTransform().isDirty);
    }
}

TEST(TilemapColliderTest, ATallBoxIsStoppedByAWallAlongItsWholeSide)
{
    // A 1 x 2 box spans rows 1 and 2; the scan also takes the row its lower edge touches.
    for (int row = 0; row < 5; ++row)
    {
        WallScene scene({{2, row}}, {0.9f, -1.5f}, {1.1f, -1.5f}, {1, 2});
        scene.grid->OnCollisionStay(scene.mover);
        bool stopped = scene.MoverTransform().translation.x == 0.9f;
        EXPECT_EQ(stopped, row >= 1 && row <= 3) << "wall in row " << row;
    }
}

TEST(TilemapColliderTest, TriggersAndOtherShapesAreNeverStopped)
{
    WallScene triggerWalls({{2, 1}}, {0.9f, -1.0f}, {1.1f, -1.0f});
    triggerWalls.grid->isTrigger = true;
    triggerWalls.grid->OnCollisionEnter(triggerWalls.mover);
    EXPECT_FLOAT_EQ(triggerWalls.MoverTransform().translation.x, 1.1f);

    WallScene triggerBox({{2, 1}}, {0.9f, -1.0f}, {1.1f, -1.0f});
    triggerBox.mover->GetComponent<RectangleCollider>()->isTrigger = true;
    triggerBox.grid->OnCollisionEnter(triggerBox.mover);
    EXPECT_FLOAT_EQ(triggerBox.MoverTransform().translation.x, 1.1f);

    WallScene ball({{2, 1}}, {0.9f, -1.0f}, {1.1f, -1.0f});
    Object* mover = ball.mover;
    BaseComponent* box = mover->GetComponent<RectangleCollider>();
    mover->components.erase(mover->components.begin() + 2);
    delete box;
    mover->AddComponent(new CircleCollider());
    ball.grid->OnCollisionEnter(mover);
    EXPECT_FLOAT_EQ(ball.MoverTransform().translation.x, 1.1f) << "only boxes have edges to stop";
}

// Through the contact pass of a scene's manager, frame by frame, as the game runs it.
TEST(TilemapColliderTest, AMoverInASceneStopsAtTheWallAndSlidesAlongIt)
{
    ObjectManager manager;
    // A wall along row 3 and one down column 4.
    manager.AddObject(MakeWalls({{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {4, 0}, {4, 1}, {4, 2}}));
    Object* mover = MakeMover({1, -1}, {1, -1});
    manager.AddObject(mover);
    manager.Update(0.0f);
    Transform& transform = *mover->GetComponent<Transform>();
    Physics& physics = *mover->GetComponent<Physics>();

    // Down and to the right, the way a player holds a diagonal: the mover sets its speed every frame.
    for (int frame = 0; frame < 120; ++frame)
    {
        physics.velocity = Vec2{2.1f, -2.1f};
        manager.Update(1.0f / 60.0f);
        ASSERT_GE(transform.translation.y - 0.5f, -2.5f) << "entered the floor at frame " << frame;
        ASSERT_LE(transform.translation.x + 0.5f, 3.5f) << "entered the side wall at frame " << frame;
    }
    // It slid along the floor into the corner and stays there, pressed against both walls.
    EXPECT_NEAR(transform.translation.x + 0.5f, 3.5f, 0.04f);
    EXPECT_NEAR(transform.translation.y - 0.5f, -2.5f, 0.04f);
    manager.Exit();
}

// The Meadow's own wall grid, from its scene file.
Object* MakeMeadowWalls()
{
    static const nlohmann::json layer = [] {
        std::ifstream file(std::string(R37_SOURCE_DIR) + "/game/Data/Scenes/Meadow.json");
        const nlohmann::json scene = nlohmann::json::parse(file, nullptr, false);
        if (scene.is_object() && scene.contains("layers"))
            for (const nlohmann::json& each : scene["layers"])
                if (each.value("name", "") == "Walls")
                    return each;
        return nlohmann::json();
    }();
    if (layer.is_null())
        return nullptr;
    Object* walls = MakeWalls({}, layer["width"].get<int>(), layer["height"].get<int>());
    walls->GetComponent<TilemapCollider>()->cells = layer["data"].get<std::vector<int>>();
    return walls;
}

// A frame of a whole second (the longest the engine passes on) at the player's top speed, straight at
// each kind of wall the Meadow has: whatever lies beyond, the box stops just short of the first wall.
TEST(TilemapColliderTest, ALongFrameStopsAtTheFirstWallOnTheWayForEveryKindOfWall)
{
    struct Case
    {
        const char* what;
        Vec2 start;
        Vec2 direction;
        std::pair<int, int> wall; // the first solid cell ahead, or (-1, -1) when the way is free
    } cases[] = {
        {"the south border", {20, -27}, {0, -1}, {20, 29}},
        {"the north border", {20, -2}, {0, 1}, {20, 0}},
        {"the west border", {2.5f, -17}, {-1, 0}, {0, 17}},
        {"the east border", {36.5f, -17}, {1, 0}, {39, 17}},
        {"the stream, two cells wide, from the west", {7, -24}, {1, 0}, {9, 24}},
        {"the stream from the east", {12.5f, -24}, {-1, 0}, {10, 24}},
        {"a bend of the stream", {8, -25}, {0, -1}, {8, 28}},
        {"the pond's stepped shore from the west", {3, -8}, {1, 0}, {5, 8}},
        {"the pond's stepped shore from below", {12, -10}, {0, 1}, {12, 7}},
        {"the ruin's thin wall from inside", {34, -6}, {1, 0}, {36, 6}},
        {"the free end of a wall", {33, -23.5f}, {0, 1}, {33, 21}},
        {"the ruin's doorway lets it through", {29, -5}, {0, 1}, {-1, -1}},
    };
    const Vec2 size{0.5f, 0.3f}; // the player's box
    const float speed = 4.0f;    // the player's top speed
    for (const Case& c : cases)
    {
        ObjectManager manager;
        Object* walls = MakeMeadowWalls();
        ASSERT_NE(walls, nullptr) << "the Meadow has a wall layer";
        const TilemapCollider& grid = *walls->GetComponent<TilemapCollider>();
        const bool free = c.wall.first < 0;
        ASSERT_TRUE(free || grid.IsSolidCell(c.wall.first, c.wall.second)) << c.what << ": the map changed";
        manager.AddObject(walls);
        Object* mover = MakeMover(c.start, c.start, size);
        manager.AddObject(mover);
        manager.Update(0.0f);
        Physics& physics = *mover->GetComponent<Physics>();
        physics.velocity = Vec2{c.direction.x * speed, c.direction.y * speed};
        physics.acceleration = Vec2{};
        manager.Update(1.0f);

        const Vec2 at = mover->GetComponent<Transform>()->translation;
        if (free)
        {
            EXPECT_FLOAT_EQ(at.x, c.start.x + c.direction.x * speed) << c.what;
            EXPECT_FLOAT_EQ(at.y, c.start.y + c.direction.y * speed) << c.what;
            manager.Exit();
            continue;
        }
        // The leading edge and the face of the wall it runs at, measured along the move.
        const float along = c.direction.x != 0.0f ? c.direction.x : c.direction.y;
        const float lead = (c.direction.x != 0.0f ? at.x + along * size.x / 2 : at.y + along * size.y / 2) * along;
        const float face =
            (c.direction.x != 0.0f ? c.wall.first - along * 0.5f : -c.wall.second - along * 0.5f) * along;
        EXPECT_LE(lead, face) << c.what << ": went into or through the wall, to " << at.x << ", " << at.y;
        EXPECT_GT(lead, face - 0.1f) << c.what << ": stopped short of the wall, at " << at.x << ", " << at.y;
        EXPECT_FLOAT_EQ(c.direction.x != 0.0f ? at.y : at.x, c.direction.x != 0.0f ? c.start.y : c.start.x)
            << c.what << ": the other axis does not move";
        EXPECT_EQ(c.direction.x != 0.0f ? physics.velocity.x : physics.velocity.y, 0.0f) << c.what;
        manager.Exit();
    }
}

TEST(TilemapColliderTest, TheInspectorIsTheBaseCollidersTriggerBox)
{
    TilemapCollider walls;
    walls.isTrigger = true;
    std::string text = Testing::CaptureImGuiText([&walls] { walls.DrawImGui(); });
    EXPECT_NE(text.find("Is Trigger"), std::string::npos) << text;

    // The box is the collider's own flag: a click clears it, the next sets it again.
    Testing::ClickImGuiItem([&walls] { walls.DrawImGui(); }, "Is Trigger");
    EXPECT_FALSE(walls.isTrigger);
    Testing::ClickImGuiItem([&walls] { walls.DrawImGui(); }, "Is Trigger");
    EXPECT_TRUE(walls.isTrigger);
}
