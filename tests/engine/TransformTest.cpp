/*
 * Tests Transform's world translation, rotation and scale through parent chains, its anchors and
 * screen-based axes at several window sizes, its matrix and local cache, JSON read and write,
 * cloning, the debug outline and where the window size comes from. The helpers build an Object
 * holding a Transform and link it under a parent, feed JSON through a temporary file into
 * Transform::Read, and check matrices entry by entry or by where they take a point. Tests that add
 * a GraphicsSystem or PlatformSystem to the EngineCore singleton take it out of the systems list
 * and delete it at the end, so later tests run without it.
 */
#include <algorithm>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/PlatformSystem.h"
#include "engine/Stream.h"
#include "engine/Transform.h"
#include "engine/graphics/GraphicsSystem.h"
#include "tests/support/TempFolder.h"

using namespace R37;
using R37::Testing::TempFolder;

namespace
{
// Absolute tolerance for unit-sized values; pixel-sized world values below are checked with 1e-3
// instead.
const float kTolerance = 1e-5f;

// An object with a transform, optionally under a parent.
struct Placed
{
    // Sets both links, the child's parent pointer and the parent's children list, so the tree
    // reads the same whichever way it is walked.
    explicit Placed(const std::string& name, Placed* parentPlaced = nullptr) : object(name)
    {
        transform = new Transform();
        object.AddComponent(transform);
        if (parentPlaced)
        {
            object.parent = &parentPlaced->object;
            parentPlaced->object.children.push_back(&object);
        }
    }
    Object object;
    Transform* transform;
};

// Stream reads from a file path, so the text is written into a temporary folder that only has to
// last while Read runs.
void ReadJson(Transform& transform, const std::string& text)
{
    TempFolder folder;
    Stream stream(folder.Write("t.json", text));
    transform.Read(stream);
}

// Compares all sixteen entries, and a failure names the row and column that differ.
void ExpectRows(const Matrix4& matrix, const float (&rows)[4][4])
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(matrix.m[i][j], rows[i][j], kTolerance) << "row " << i << " column " << j;
}

// Where the matrix takes an object-space point.
Vec2 Apply(const Matrix4& matrix, Vec2 point)
{
    // Reads the matrix as row-major with translation in the last column and ignores z; for
    // example, the identity with column (3, 4) takes (1, 0) to (4, 4).
    return Vec2{matrix.m[0][0] * point.x + matrix.m[0][1] * point.y + matrix.m[0][3],
                matrix.m[1][0] * point.x + matrix.m[1][1] * point.y + matrix.m[1][3]};
}
}

TEST(TransformTest, TopLevelTranslationAndMatrix)
{
    Placed placed("Box");
    placed.transform->translation = {3, 4};
    Vec2 world = placed.transform->GetWorldTranslation(false, false, {1024, 768});
    EXPECT_FLOAT_EQ(world.x, 3);
    EXPECT_FLOAT_EQ(world.y, 4);
    // With no rotation or scale the matrix is the identity with the translation in its last
    // column.
    ExpectRows(placed.transform->GetMatrix(), {{1, 0, 0, 3}, {0, 1, 0, 4}, {0, 0, 1, 0}, {0, 0, 0, 1}});

    // Rotation turns clockwise after scaling: (1, 0) scaled by 2 and turned by 90 lands at (0, -2).
    placed.transform->rotation = 90;
    placed.transform->scale = {2, 1};
    // Changing the fields does not refresh the cached local matrix, so the flag has to be set by
    // hand (see the cache test below).
    placed.transform->isDirty = true;
    Vec2 moved = Apply(placed.transform->GetMatrix(), {1, 0});
    EXPECT_NEAR(moved.x, 3, kTolerance);
    // Worked: (1, 0) scaled to (2, 0), turned to (0, -2), moved by (3, 4) to (3, 2).
    EXPECT_NEAR(moved.y, 4 - 2, kTolerance);
}

TEST(TransformTest, AnchorsAndScreenAxesAtTwoWindowSizes)
{
    struct Case
    {
        std::string json;
        Vec2 window;
        Vec2 world;     // flags false
        Vec2 fraction;  // flags true
        Vec2 shift;     // the matrix's translation column
    };
    // Worked: a right anchor at width 1024 puts the origin at half the width, 512 pixels, which is
    // 0.5 as a fraction, while the matrix column holds the anchor as 1 (left and top 0, centre
    // 0.5, right and bottom 1) plus the translation; a screen-based 0.25 adds a quarter of the
    // width, 256, giving 768.
    const Case cases[] = {
        {R"({"X Anchor": "Right"})", {1024, 768}, {512, 0}, {0.5f, 0}, {1, 0}},
        {R"({"X Anchor": "Right"})", {640, 480}, {320, 0}, {0.5f, 0}, {1, 0}},
        {R"({"X Anchor": "Right", "X Screen Based": true, "Translation": [0.25, 0]})", {1024, 768}, {768, 0},
         {0.75f, 0}, {1.25f, 0}},
        {R"({"X Anchor": "Left", "Translation": [64, 0]})", {640, 480}, {64 - 320, 0}, {0.1f - 0.5f, 0}, {64, 0}},
        {R"({"X Anchor": "Center", "Y Anchor": "Center"})", {640, 480}, {0, 0}, {0, 0}, {0.5f, 0.5f}},
        {R"({"Y Anchor": "Top"})", {1024, 768}, {0, 384}, {0, 0.5f}, {0, 0}},
        {R"({"Y Anchor": "Bottom"})", {640, 480}, {0, -240}, {0, -0.5f}, {0, 1}},
        {R"({"Y Anchor": "Bottom", "Y Screen Based": true, "Translation": [0, 0.25]})", {640, 480}, {0, -120},
         {0, -0.25f}, {0, 1.25f}},
        // No window yet: fractions of a zero size stay finite.
        {R"({"Translation": [5, 6]})", {0, 0}, {5, 6}, {5, 6}, {5, 6}},
    };
    for (const Case& c : cases)
    {
        Placed placed("Ui");
        ReadJson(*placed.transform, c.json);
        Vec2 world = placed.transform->GetWorldTranslation(false, false, c.window);
        Vec2 fraction = placed.transform->GetWorldTranslation(true, true, c.window);
        Matrix4 matrix = placed.transform->GetMatrix();
        EXPECT_NEAR(world.x, c.world.x, 1e-3f) << c.json << " at " << c.window.x;
        EXPECT_NEAR(world.y, c.world.y, 1e-3f) << c.json << " at " << c.window.x;
        EXPECT_NEAR(fraction.x, c.fraction.x, kTolerance) << c.json << " at " << c.window.x;
        EXPECT_NEAR(fraction.y, c.fraction.y, kTolerance) << c.json << " at " << c.window.x;
        EXPECT_NEAR(matrix.m[0][3], c.shift.x, kTolerance) << c.json;
        EXPECT_NEAR(matrix.m[1][3], c.shift.y, kTolerance) << c.json;
    }
}

TEST(TransformTest, WorldValuesThroughTwoParentLevels)
{
    Placed root("Root");
    Placed parent("Parent", &root);
    Placed child("Child", &parent);
    root.transform->translation = {100, 0};
    root.transform->scale = {1, 3};
    root.transform->rotation = 30;
    parent.transform->translation = {10, 10};
    parent.transform->scale = {2, 2};
    parent.transform->rotation = 90;
    child.transform->translation = {1, 0};
    child.transform->rotation = 15;

    // Parent alone under root: (10, 10) scaled by the root's (1, 3), then moved by the root: (110, 30).
    Vec2 parentWorld = parent.transform->GetWorldTranslation(false, false, {800, 600});
    EXPECT_NEAR(parentWorld.x, 110, kTolerance);
    EXPECT_NEAR(parentWorld.y, 30, kTolerance);
    // Child: (1, 0) scaled by the parent's world scale (2, 6), not turned by any rotation.
    Vec2 childWorld = child.transform->GetWorldTranslation(false, false, {800, 600});
    EXPECT_NEAR(childWorld.x, 112, kTolerance);
    EXPECT_NEAR(childWorld.y, 30, kTolerance);
    // Rotations along the chain add: 30 + 90 + 15.
    EXPECT_FLOAT_EQ(child.transform->GetWorldRotation(), 135);
    Vec2 childScale = child.transform->GetWorldScale();
    // Scales multiply: (1, 3) times (2, 2) times the child's default (1, 1).
    EXPECT_FLOAT_EQ(childScale.x, 2);
    EXPECT_FLOAT_EQ(childScale.y, 6);

    // A parent object without a transform ends the chain.
    Object bare("Bare");
    Placed orphan("Orphan");
    // Only the parent pointer is set, and the Bare object has no Transform, so the world value is
    // the orphan's own translation.
    orphan.object.parent = &bare;
    orphan.transform->translation = {1, 2};
    EXPECT_FLOAT_EQ(orphan.transform->GetWorldTranslation(false, false, {800, 600}).x, 1);
    orphan.object.parent = nullptr;
}

TEST(TransformTest, MatrixChainsThroughParentsAndCachesOnlyTheLocalPart)
{
    Placed parent("Parent");
    Placed child("Child", &parent);
    parent.transform->translation = {10, 10};
    parent.transform->scale = {2, 2};
    parent.transform->rotation = 90;
    child.transform->translation = {1, 0};

    // Worked by hand: the child's (0, 0) is its (1, 0) in the parent, scaled to (2, 0), turned clockwise
    // to (0, -2), moved to (10, 8). Unlike the world translation, the matrix turns by the parent.
    Matrix4 matrix = child.transform->GetMatrix();
    ExpectRows(matrix, {{0, 2, 0, 10}, {-2, 0, 0, 8}, {0, 0, 1, 0}, {0, 0, 0, 1}});
    // Getting the matrix rebuilds the local part and clears the flag.
    EXPECT_FALSE(child.transform->isDirty);

    // Changed without the flag: the local cache is stale until someone marks it.
    child.transform->translation = {0, 0};
    // Still 8: the cached local part keeps the old translation (1, 0).
    EXPECT_NEAR(child.transform->GetMatrix().m[1][3], 8, kTolerance);
    child.transform->isDirty = true;
    // Now the local part is the identity, so the child's origin sits at the parent's (10, 10).
    EXPECT_NEAR(child.transform->GetMatrix().m[1][3], 10, kTolerance);

    // The parent's product is taken at every call, so its change shows without dirtying the child.
    parent.transform->translation = {20, 20};
    parent.transform->isDirty = true;
    // The child's origin follows the parent to (20, 20).
    EXPECT_NEAR(child.transform->GetMatrix().m[0][3], 20, kTolerance);
}

TEST(TransformTest, AnchorsInheritAndScreenOffsetsAccumulate)
{
    Placed root("Root");
    Placed panel("Panel", &root);
    Placed label("Label", &panel);
    ReadJson(*root.transform, R"({"X Anchor": "Left", "Y Anchor": "Top", "X Screen Based": true,
                                  "Translation": [0.1, 0.2]})");
    ReadJson(*panel.transform, R"({"Y Anchor": "Bottom", "Y Screen Based": true, "Translation": [5, 0.3]})");
    ReadJson(*label.transform, R"({"X Screen Based": true, "Translation": [0.05, 7]})");

    EXPECT_EQ(label.transform->GetXAnchor(), XAnchorLeft) << "None walks up to the root";
    EXPECT_EQ(label.transform->GetYAnchor(), YAnchorBottom) << "the nearest own anchor wins";
    EXPECT_EQ(panel.transform->GetXAnchor(), XAnchorLeft);
    Placed loose("Loose");
    EXPECT_EQ(loose.transform->GetXAnchor(), XAnchorNone);

    Vec2 offset;
    label.transform->GetScreenOffset(offset);
    // Only translations on screen-based axes add up: x takes the label's 0.05 and the root's 0.1
    // but not the panel's 5; y takes only the panel's 0.3.
    EXPECT_NEAR(offset.x, 0.05f + 0.1f, kTolerance);
    EXPECT_NEAR(offset.y, 0.3f, kTolerance);
}

TEST(TransformTest, ReadWriteAndClone)
{
    Transform transform;
    // The object form of Translation sets only the x given, so y stays at 0.
    ReadJson(transform, R"({"Translation": {"x": 2}, "Scale": [3, 4], "Rotation": 45, "X Anchor": "Right",
                            "Y Anchor": "Center", "X Screen Based": true})");
    // An unknown name and a non-string value both leave the anchors read before.
    ReadJson(transform, R"({"X Anchor": "Middle", "Y Anchor": 3})");
    EXPECT_EQ(transform.xAnchor, XAnchorRight) << "an unknown anchor name leaves the anchor";
    EXPECT_EQ(transform.yAnchor, YAnchorCenter);
    EXPECT_FLOAT_EQ(transform.translation.x, 2);
    EXPECT_FLOAT_EQ(transform.translation.y, 0);

    Stream doc;
    transform.Write(doc);
    // The output holds only translation, scale and rotation, with translation as an array; the
    // anchors and screen flags are not in it.
    EXPECT_EQ(*doc.Json(), nlohmann::json::parse(R"({"Translation": [2, 0], "Scale": [3, 4], "Rotation": 45})"));

    // The original's cache is made clean first, so the clone's dirty flag shows the clone resets
    // it.
    transform.GetMatrix();
    transform.enabled = false;
    Transform* clone = static_cast<Transform*>(transform.Clone());
    EXPECT_NE(clone->id, transform.id);
    EXPECT_EQ(clone->owner, nullptr);
    EXPECT_TRUE(clone->isDirty) << "the cache starts over";
    EXPECT_FALSE(clone->enabled);
    EXPECT_EQ(clone->xAnchor, XAnchorRight);
    EXPECT_TRUE(clone->xScreenBased);
    EXPECT_FLOAT_EQ(clone->rotation, 45);
    EXPECT_FLOAT_EQ(clone->scale.y, 4);
    delete clone;
}

TEST(TransformTest, DebugOutlineIsARedRectangleAtTheWorldPlace)
{
    EngineCore& engine = EngineCore::GetInstance();
    GraphicsSystem* graphics = engine.AddSystem(new GraphicsSystem()); // headless: draws are only recorded
    graphics->d3d.recordDraws = true;
    Placed placed("Box");
    placed.transform->translation = {10, 20};
    placed.transform->scale = {2, 4};
    placed.transform->rotation = 90;

    placed.object.Render();
    EXPECT_TRUE(graphics->d3d.recordedDraws.empty()) << "off at start";
    // The toggle is static, so it is switched back at once to keep later renders in this process
    // from drawing the outline.
    Transform::ToggleDebugDraw();
    placed.object.Render();
    Transform::ToggleDebugDraw();

    // Corners of the 2 by 4 box turned clockwise by 90 degrees; each outline line starts at one.
    const Vec2 corners[] = {{12, 19}, {8, 19}, {8, 21}, {12, 21}};
    ASSERT_EQ(graphics->d3d.recordedDraws.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        const cbPerObject& constants = graphics->d3d.recordedDraws[i].constants;
        EXPECT_EQ(graphics->d3d.recordedDraws[i].topology, TopologyLineList);
        EXPECT_FLOAT_EQ(constants.tintColor.r, 1);
        EXPECT_FLOAT_EQ(constants.tintColor.g, 0);
        EXPECT_FLOAT_EQ(constants.tintColor.a, 1);
        EXPECT_NEAR(constants.transform.m[0][3], corners[i].x, 1e-4f) << "line " << i;
        EXPECT_NEAR(constants.transform.m[1][3], corners[i].y, 1e-4f) << "line " << i;
    }
    // Removed from the engine's list before deleting, so the singleton holds no pointer to freed
    // memory in later tests.
    engine.systems.erase(std::remove(engine.systems.begin(), engine.systems.end(), graphics), engine.systems.end());
    delete graphics;
}

TEST(TransformTest, WindowSizeComesFromThePlatformSystem)
{
    Placed placed("Ui");
    ReadJson(*placed.transform, R"({"X Anchor": "Right", "Y Anchor": "Top"})");
    // With no platform system the window size counts as zero, so the right anchor adds nothing.
    EXPECT_FLOAT_EQ(placed.transform->GetWorldTranslation(false, false).x, 0) << "no platform system: no size";

    EngineCore& engine = EngineCore::GetInstance();
    PlatformSystem* platform = engine.AddSystem(new PlatformSystem()); // no window: its configured size
    platform->settings.width = 640;
    platform->settings.height = 480;
    Vec2 world = placed.transform->GetWorldTranslation(false, false);
    // Half of 640 for the right anchor; half of 480 for the top anchor on the next line.
    EXPECT_FLOAT_EQ(world.x, 320);
    EXPECT_FLOAT_EQ(world.y, 240);
    engine.systems.erase(std::remove(engine.systems.begin(), engine.systems.end(), platform), engine.systems.end());
    delete platform;
}
