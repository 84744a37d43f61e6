// The wall grid and long steps: a move of a cell or more in a frame is walked through the grid in pieces,
// once, only where it can meet the grid; a box already over a wall's edge is not carried through it, and
// one beside a wall or inside it moves as in short frames.
#include <cmath>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "engine/ObjectManager.h"
#include "tests/engine/WallGrid.h"

using namespace R37;
using namespace R37::Testing;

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
    } cases[] = {{0.1f, false}, {0.2f, false}, {0.3f, false}, {0.5f, false}, {-0.1f, true}};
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

// A wall cell at column 2, row 6 beside a unit box's way, or around its centre, either way along each
// axis: it does not stand ahead of the box, so a three-second frame takes the box where thirty frames of
// a tenth of a second do. The long frame touches no wall: nothing stops it and it ends clear. The short
// ones touch the cell at the end of their first frame, still over it.
TEST(TilemapColliderStepTest, AWallBesideTheBoxOrAroundItsCentreDoesNotStopALongMove)
{
    struct Case
    {
        const char* what;
        Vec2 from, velocity, end;
    } cases[] = {
        {"overlapping the cell on its right, moving up", {1.2f, -6}, {0, 1}, {1.2f, -3}},
        {"sunk into the cell's top, moving right", {2.2f, -5.2f}, {1, 0}, {5.2f, -5.2f}},
        {"centred in the cell, moving up", {2, -6}, {0, 1}, {2, -3}},
        {"overlapping the cell on its right, moving down", {1.2f, -6}, {0, -1}, {1.2f, -9}},
        {"sunk into the cell's bottom, moving left", {1.8f, -6.8f}, {-1, 0}, {-1.2f, -6.8f}},
        {"centred in the cell, moving left", {2, -6}, {-1, 0}, {-1, -6}},
    };
    for (const Case& c : cases)
        for (int frames : {1, 30})
        {
            ObjectManager manager;
            manager.AddObject(MakeWalls({{2, 6}}, 10, 10));
            Object* box = MakeLoggedBox(c.from, {1, 1}, 0.0f);
            manager.AddObject(box);
            RunFrame(manager, box, c.velocity, 3.0f / frames);
            for (int i = 1; i < frames; ++i)
                manager.Update(3.0f / frames);
            const Vec2 at = box->GetComponent<Transform>()->GetWorldTranslation(false, false);
            const std::string what =
                std::string(c.what) + " in " + std::to_string(frames) + " frames: " + Where(at, box);
            EXPECT_NEAR(at.x, c.end.x, 1e-4f) << what;
            EXPECT_NEAR(at.y, c.end.y, 1e-4f) << what;
            EXPECT_EQ(box->GetComponent<EnterLog>()->names, frames == 1 ? "" : "Walls") << what;
            manager.Exit();
        }
}
