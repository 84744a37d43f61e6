// Screen sprites and text through the back end's draw recorder (no GPU needed): where the quad lands in
// window pixels for any camera, its size, turn, flips and offset, the warnings, and the text's keys.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/AssetLibrarySystem.h"
#include "engine/Stream.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/UISprite.h"
#include "engine/graphics/UIText.h"
#include "tests/graphics/RecordingGraphics.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"

using namespace R37;
using R37::Testing::LogCapture;
using R37::Testing::TempFolder;
using R37::Testing::WorkingDirectory;

namespace
{
// A camera pose, including useUnitSize. The one setting with it false must place interface
// elements exactly as the others do.
struct CameraSetting
{
    Vec2 position;
    float rotation, zoom;
    bool useUnitSize;
};

// Far off, turned, zoomed, and one pixel a unit: none may move an interface element.
const CameraSetting kCameras[] = {
    {{0, 0}, 0, 1, true}, {{1000, -300}, 30, 2, true}, {{5, 5}, -45, 0.5f, false}};

// Runs without a GPU: the recording back end keeps each draw's shader and constants for Draws to
// return.
class ScreenSpriteTest : public R37::Testing::RecordingGraphicsTest
{
protected:
    // No matrix is rebuilt here, because Pixel builds the view projection itself from these
    // fields.
    void Aim(const CameraSetting& setting)
    {
        Camera& camera = graphics->camera;
        camera.position = setting.position;
        camera.rotation = setting.rotation;
        camera.zoom = setting.zoom;
        camera.useUnitSize = setting.useUnitSize;
    }
    // Where a mesh point of the last draw lands in the 1024 x 768 window, from its top-left corner.
    Vec2 Pixel(Vec2 meshPoint)
    {
        // The last draw's transform is applied to the point (x, y, 0, 1), so its third column
        // drops out.
        const Matrix4& t = Draws().back().constants.transform;
        const float q[4] = {t.m[0][0] * meshPoint.x + t.m[0][1] * meshPoint.y + t.m[0][3],
                            t.m[1][0] * meshPoint.x + t.m[1][1] * meshPoint.y + t.m[1][3],
                            t.m[2][0] * meshPoint.x + t.m[2][1] * meshPoint.y + t.m[2][3],
                            t.m[3][0] * meshPoint.x + t.m[3][1] * meshPoint.y + t.m[3][3]};
        Camera& camera = graphics->camera;
        // The camera's view projection, built with rotation turned from degrees to radians, is
        // applied after the draw's transform. A sprite's transform therefore has to cancel the
        // camera for the pixel to stay put.
        const Matrix4 w = camera.BuildViewProjection(camera.position, camera.rotation * 0.017453292f);
        float clip[4];
        for (int i = 0; i < 4; ++i)
            clip[i] = w.m[i][0] * q[0] + w.m[i][1] * q[1] + w.m[i][2] * q[2] + w.m[i][3] * q[3];
        // After the divide by w, x runs from -1 to 1 across 1024 pixels and y is flipped for a
        // top-left origin. For example, x 0.25 gives 640 and y 0 gives 384.
        return Vec2{(clip[0] / clip[3] + 1.0f) * 512.0f, (1.0f - clip[1] / clip[3]) * 384.0f};
    }
    // A UISprite on a fresh object, optionally the child of parent.
    UISprite* Place(Vec2 translation, Vec2 scale, Object* parent = nullptr)
    {
        UISprite* sprite = new UISprite();
        sprite->mesh = MakeMesh(1, 1);
        Object* object = MakeObject("Panel", translation, scale, sprite);
        if (parent)
        {
            object->parent = parent;
            parent->children.push_back(object);
        }
        return sprite;
    }
    // Assumes the owner has a Transform, as every object from MakeObject does.
    static Transform& TransformOf(BaseComponent* component)
    {
        return *component->GetOwner()->GetComponent<Transform>();
    }
};

TEST_F(ScreenSpriteTest, PlacedByAnchorsAndScreenAxesWhateverTheCamera)
{
    // 64 pixels a world unit, so 1.28 pixels an interface unit.
    struct Case
    {
        const char* what;
        XAnchor xAnchor;
        YAnchor yAnchor;
        bool screenBased;
        Vec2 translation;
        Vec2 pixel;
    };
    // At 1.28 pixels a unit with y up, the centre case lands at (512 + 128, 384 - 64). Top-left is
    // measured from the window corner with y down, giving 38.4 and 25.6. Screen-based values are
    // fractions of the window from its centre: 0.25 of 1024 and 0.1 of 768 give 768 and 307.2. No
    // anchor places from the centre like the first case: 512 - 128.
    const Case cases[] = {
        {"centre", XAnchorCenter, YAnchorCenter, false, {100, 50}, {640, 320}},
        {"top-left", XAnchorLeft, YAnchorTop, false, {30, -20}, {38.4f, 25.6f}},
        {"fractions, unscaled", XAnchorCenter, YAnchorCenter, true, {0.25f, 0.1f}, {768, 307.2f}},
        {"no anchor", XAnchorNone, YAnchorNone, false, {-100, 0}, {384, 384}},
    };
    for (const CameraSetting& camera : kCameras)
        for (const Case& c : cases)
        {
            Aim(camera);
            // The scale does not matter here, since only the mesh centre is checked.
            UISprite* sprite = Place(c.translation, Vec2{10, 10});
            Transform& transform = TransformOf(sprite);
            transform.xAnchor = c.xAnchor;
            transform.yAnchor = c.yAnchor;
            // Both axes are switched together, so the fractions case reads both components as
            // window fractions.
            transform.xScreenBased = transform.yScreenBased = c.screenBased;
            sprite->GetOwner()->Render();
            // Pixel reads the last draw, so an empty list stops the case here.
            ASSERT_FALSE(Draws().empty());
            const Vec2 centre = Pixel(Vec2{0, 0});
            // The camera's x position identifies the camera in a failure message, since each
            // setting has a different one.
            EXPECT_NEAR(centre.x, c.pixel.x, 0.01f) << c.what << " camera at " << camera.position.x;
            EXPECT_NEAR(centre.y, c.pixel.y, 0.01f) << c.what << " camera at " << camera.position.x;
        }
}

// Only the children are rendered, and their anchor and screen-based offset are set only on their
// parents, so their placement must come from their ancestors.
TEST_F(ScreenSpriteTest, ChildrenTakeTheAnchorAndScreenOffsetOfTheirAncestors)
{
    // A bottom-right parent: the child 10 units left of and above the corner.
    UISprite* corner = Place(Vec2{0, 0}, Vec2{1, 1});
    TransformOf(corner).xAnchor = XAnchorRight;
    TransformOf(corner).yAnchor = YAnchorBottom;
    UISprite* child = Place(Vec2{-10, 10}, Vec2{1, 1}, corner->GetOwner());
    // A parent a quarter of the window right of the centre: the child 10 units further, scaled from there.
    UISprite* quarter = Place(Vec2{0.25f, 0}, Vec2{1, 1});
    TransformOf(quarter).xScreenBased = true;
    UISprite* next = Place(Vec2{10, 0}, Vec2{1, 1}, quarter->GetOwner());

    struct Case
    {
        UISprite* sprite;
        Vec2 pixel;
    };
    // The bottom-right corner is (1024, 768), and 10 units left and 10 up (y up) is 12.8 pixels
    // off on each axis. The quarter parent sits at 512 + 256 = 768, and its child 12.8 further
    // right.
    const Case cases[] = {{child, {1024 - 12.8f, 768 - 12.8f}}, {next, {768 + 12.8f, 384}}};
    for (const Case& c : cases)
    {
        c.sprite->GetOwner()->Render();
        const Vec2 centre = Pixel(Vec2{0, 0});
        EXPECT_NEAR(centre.x, c.pixel.x, 0.01f);
        EXPECT_NEAR(centre.y, c.pixel.y, 0.01f);
    }
}

TEST_F(ScreenSpriteTest, SizedInInterfaceUnitsTurnedFlippedAndOffset)
{
    struct Case
    {
        const char* what;
        Vec2 scale;
        float rotation;
        int flipX;
        bool wideSheet;
        Vec2 offset;
        float zoom;
        Vec2 centre, right, top; // pixels of the mesh points (0, 0), (0.5, 0), (0, 0.5)
    };
    // Mesh points 0.5 out are half the scale: 0.5 × 50 × 1.28 = 32 pixels right and 0.5 × 40 ×
    // 1.28 = 25.6 up. A 64 by 32 frame doubles the x extent, 12.8 against 6.4 at scale 10. A turn
    // of 90 sends the right point down and the top point right. The offset (0.2, 0.1) moves 12.8
    // and 6.4 pixels, 64 a unit, and doubles at zoom 2 while the size stays the same.
    const Case cases[] = {
        {"square frame", {50, 40}, 0, 1, false, {0, 0}, 1, {512, 384}, {544, 384}, {512, 358.4f}},
        {"2:1 frame", {10, 10}, 0, 1, true, {0, 0}, 1, {512, 384}, {524.8f, 384}, {512, 377.6f}},
        {"turned clockwise", {50, 40}, 90, 1, false, {0, 0}, 1, {512, 384}, {512, 416}, {537.6f, 384}},
        {"flipped", {50, 40}, 0, -1, false, {0, 0}, 1, {512, 384}, {480, 384}, {512, 358.4f}},
        {"offset", {50, 40}, 0, 1, false, {0.2f, 0.1f}, 1, {524.8f, 377.6f}, {556.8f, 377.6f}, {524.8f, 352}},
        {"offset at zoom 2", {50, 40}, 0, 1, false, {0.2f, 0.1f}, 2, {537.6f, 371.2f}, {569.6f, 371.2f},
         {537.6f, 345.6f}},
    };
    for (const Case& c : cases)
    {
        // The camera keeps its state across cases, so every case sets the zoom.
        graphics->camera.zoom = c.zoom;
        UISprite* sprite = Place(Vec2{0, 0}, c.scale);
        if (c.wideSheet)
            sprite->spriteSource = MakeSheet("Wide.png", 64, 32, 1, 1);
        sprite->flipX = c.flipX;
        sprite->positionOffset = c.offset;
        TransformOf(sprite).rotation = c.rotation;
        sprite->GetOwner()->Render();
        const std::pair<Vec2, Vec2> points[] = {{{0, 0}, c.centre}, {{0.5f, 0}, c.right}, {{0, 0.5f}, c.top}};
        for (const auto& [mesh, expected] : points)
        {
            const Vec2 pixel = Pixel(mesh);
            EXPECT_NEAR(pixel.x, expected.x, 0.01f) << c.what << " point " << mesh.x << "," << mesh.y;
            EXPECT_NEAR(pixel.y, expected.y, 0.01f) << c.what << " point " << mesh.x << "," << mesh.y;
        }
        // The textured pixel shader goes with a sheet, and the plain one without.
        EXPECT_EQ(Draws().back().shader, c.wideSheet ? graphics->d3d.texturedPS : graphics->d3d.plainPS);
    }
}

TEST_F(ScreenSpriteTest, MissingTransformOrMeshWarnsOnceAndDisables)
{
    UISprite* noMesh = new UISprite();
    MakeObject("Empty", Vec2{}, Vec2{1, 1}, noMesh);
    UISprite* noTransform = new UISprite();
    noTransform->mesh = MakeMesh(1, 1);
    Object* bare = new Object("Bare");
    bare->AddComponent(noTransform);
    objects.push_back(bare);

    LogCapture log(TraceWarning);
    // Two frames of every object: the log must hold each warning only once, since the first frame
    // disables the component.
    for (int frame = 0; frame < 2; ++frame)
        for (Object* object : objects)
            object->Render();
    // The lines come in the order the objects were added.
    EXPECT_EQ(log.Text(), "Object \"Empty\"'s UISprite is missing a Mesh.\n"
                          "Object \"Bare\" is missing a Transform for UISprite.\n");
    EXPECT_FALSE(noMesh->enabled);
    EXPECT_FALSE(noTransform->enabled);
    // Neither component drew in either frame.
    EXPECT_TRUE(Draws().empty());
}

TEST_F(ScreenSpriteTest, SpriteKeysAndACloneThatStaysOnScreen)
{
    TempFolder folder;
    WorkingDirectory workingDirectory(folder.path);
    UISprite sprite;
    Stream stream(folder.Write("block.json", R"({"Frame Index": 3, "Alpha": 0.5, "Flip X": true,
                                                   "Position Offset": [1, 2]})"));
    // The values read must reach the clone: "Flip X" true becomes -1, and the name stays UISprite.
    sprite.Read(stream);
    std::unique_ptr<BaseComponent> clone(sprite.Clone());
    auto* copy = dynamic_cast<UISprite*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, "UISprite");
    EXPECT_EQ(copy->frameIndex, 3);
    EXPECT_EQ(copy->alpha, 0.5f);
    EXPECT_EQ(copy->flipX, -1);
    EXPECT_EQ(copy->positionOffset.y, 2.0f);
}

// Adds a font library to the engine so that font names in a block resolve. TearDown removes it
// from the engine's systems before deleting it, so the engine keeps no pointer to a freed system.
class ScreenTextTest : public ScreenSpriteTest
{
protected:
    void SetUp() override
    {
        ScreenSpriteTest::SetUp();
        EngineCore::GetInstance().AddSystem(fonts = new AssetLibrarySystem<const Font>());
    }
    void TearDown() override
    {
        std::vector<BaseSystem*>& systems = EngineCore::GetInstance().systems;
        systems.erase(std::remove(systems.begin(), systems.end(), fonts), systems.end());
        delete fonts;
        ScreenSpriteTest::TearDown();
    }
    void ReadInto(UIText& text, const std::string& json)
    {
        // Each read writes block.json again, so a later block replaces an earlier one on disk.
        Stream stream(folder.Write("block.json", json));
        LogCapture quiet(TraceError); // no GPU: the font files do not load
        text.Read(stream);
    }

    // folder is declared before workingDirectory, so it already exists when workingDirectory takes
    // its path and is destroyed after it.
    TempFolder folder;
    WorkingDirectory workingDirectory{folder.path};
    AssetLibrarySystem<const Font>* fonts = nullptr;
};

TEST_F(ScreenTextTest, ReadsKeysAndFallsBackToTheDefaultFont)
{
    UIText text;
    EXPECT_EQ(text.xAlignment, TextAlignCenterX);
    EXPECT_EQ(text.yAlignment, TextAlignCenterY);
    ReadInto(text, R"({"Font": "Title", "Text": "Gleaned", "Color": [1, 0, 0, 1], "X Alignment": "Left",
                       "Y Alignment": "Bottom"})");
    ASSERT_NE(text.font, nullptr);
    EXPECT_EQ(text.font->name, "Title");
    EXPECT_EQ(text.text, "Gleaned");
    EXPECT_EQ(text.color.g, 0.0f);
    EXPECT_EQ(text.xAlignment, TextAlignLeft);
    EXPECT_EQ(text.yAlignment, TextAlignBottom);

    // A derived block without "Font" takes the default; unknown or mistyped alignments change nothing.
    ReadInto(text, R"({"X Alignment": "Middle", "Y Alignment": 2})");
    ASSERT_NE(text.font, nullptr);
    EXPECT_EQ(text.font->name, "Default");
    EXPECT_EQ(text.text, "Gleaned");
    EXPECT_EQ(text.xAlignment, TextAlignLeft);
    EXPECT_EQ(text.yAlignment, TextAlignBottom);

    std::unique_ptr<BaseComponent> clone(text.Clone());
    auto* copy = dynamic_cast<UIText*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, "UIText");
    // The clone points at the same font object.
    EXPECT_EQ(copy->font, text.font);
    EXPECT_EQ(copy->text, "Gleaned");
    EXPECT_EQ(copy->xAlignment, TextAlignLeft);
}

TEST_F(ScreenTextTest, MissingTransformOrFontWarnsEveryFrameAndStaysEnabled)
{
    UIText* noFont = new UIText();
    MakeObject("Label", Vec2{}, Vec2{1, 1}, noFont);
    UIText* noTransform = new UIText();
    // An empty block gives the default font, so only the missing Transform is reported for this
    // one.
    ReadInto(*noTransform, "{}");
    Object* bare = new Object("Bare");
    bare->AddComponent(noTransform);
    objects.push_back(bare);
    UIText* unloaded = new UIText(); // its font file failed: nothing to draw, nothing more to say
    ReadInto(*unloaded, "{}");
    MakeObject("Unloaded", Vec2{}, Vec2{1, 1}, unloaded);

    LogCapture log(TraceWarning);
    for (int frame = 0; frame < 2; ++frame)
        for (Object* object : objects)
            object->Render();
    const std::string once = "Object \"Label\"'s UIText is missing a Font.\n"
                             "Object \"Bare\" is missing a Transform for UIText.\n";
    // Both warnings appear in each of the two frames and the components stay enabled, unlike
    // UISprite. The label whose font failed to load adds nothing to the log.
    EXPECT_EQ(log.Text(), once + once);
    EXPECT_TRUE(noFont->enabled);
    EXPECT_TRUE(noTransform->enabled);
}
}
