// Screen sprites and text drawn for real and read back: a corner panel that stays put whatever the
// camera does, text over it in its colour, and the text's four alignments against its measured box.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/UISprite.h"
#include "engine/graphics/UIText.h"
#include "tests/graphics/GpuFixture.h"

using namespace R37;
using R37::Testing::Box;
using R37::Testing::Pixel;

namespace
{
// One camera pose. Aim copies it into the engine camera, and every interface check below must give
// the same result under each pose.
struct CameraSetting
{
    Vec2 position;
    float rotation, zoom;
};

// The untouched camera comes first, then one moved, turned and zoomed in, then one moved the other
// way, turned back and zoomed out. The alignment test relies on the first entry having rotation 0.
const CameraSetting kCameras[] = {{{0, 0}, 0, 1}, {{3, -2}, 30, 2}, {{-40, 7}, -90, 0.5f}};

class ScreenPixelTest : public R37::Testing::GpuFixture
{
protected:
    // Loads one 1x1 frame mesh and the default font for every test, after the fixture has set up
    // the GPU.
    void SetUp() override
    {
        GpuFixture::SetUp();
        // With no GPU the fixture skips the test, and nothing below may run.
        if (IsSkipped() || HasFatalFailure())
            return;
        std::filesystem::create_directories("Data/Meshes");
        // The mesh description is written first so that Mesh::LoadAsset finds a file under the
        // name it is given.
        std::ofstream("Data/Meshes/Mesh1x1.json") << R"({"Columns": 1, "Rows": 1})";
        mesh.reset(Mesh::LoadAsset("Mesh1x1"));
        ASSERT_NE(mesh, nullptr);
        font.reset(Font::LoadAsset("Default"));
        ASSERT_NE(font->font, nullptr);
    }
    void TearDown() override
    {
        // Objects are exited and deleted before the mesh and font are reset, since their sprites
        // and labels point at those without owning them.
        for (Object* object : objects)
        {
            object->Exit();
            delete object;
        }
        objects.clear();
        mesh.reset(); // GPU objects go before the context does
        font.reset();
        GpuFixture::TearDown();
    }

    void Aim(const CameraSetting& setting)
    {
        graphics->camera.position = setting.position;
        graphics->camera.rotation = setting.rotation;
        graphics->camera.zoom = setting.zoom;
        // The matrix is rebuilt here so the next frame draws with the new pose.
        graphics->camera.UpdateMatrix();
    }
    // Objects built here are kept in objects and freed at TearDown, unless a test deletes one and
    // pops it off itself.
    Object* MakeObject(Vec2 translation, Vec2 scale, XAnchor xAnchor, YAnchor yAnchor, BaseComponent* component)
    {
        Object* object = new Object("Interface");
        Transform* transform = new Transform();
        transform->translation = translation;
        transform->scale = scale;
        transform->xAnchor = xAnchor;
        transform->yAnchor = yAnchor;
        object->AddComponent(transform);
        object->AddComponent(component);
        objects.push_back(object);
        return object;
    }
    UISprite* Panel(Color color)
    {
        UISprite* sprite = new UISprite();
        sprite->mesh = mesh.get();
        sprite->color = color;
        return sprite;
    }
    UIText* Label(const std::string& words, Color color, TextXAlignment x, TextYAlignment y)
    {
        UIText* text = new UIText();
        text->font = font.get();
        text->text = words;
        text->color = color;
        text->xAlignment = x;
        text->yAlignment = y;
        return text;
    }
    // Draws in the given order, so a later object can cover an earlier one, then reads the frame
    // back for InkBox and At.
    void DrawFrame(const std::vector<Object*>& drawn)
    {
        D3d().BeginFrame();
        for (Object* object : drawn)
            object->Render();
        Capture();
    }
    // Checks a box to within one pixel. Right and bottom are the last inked column and row, so one
    // is added to compare them as outer edges: a right of 69 becomes 70, which is within one of
    // 70.4.
    Box Expect(const Box& box, float left, float top, float right, float bottom, const std::string& what)
    {
        EXPECT_NEAR(box.left, left, 1.0f) << what;
        EXPECT_NEAR(box.top, top, 1.0f) << what;
        EXPECT_NEAR(box.right + 1, right, 1.0f) << what;
        EXPECT_NEAR(box.bottom + 1, bottom, 1.0f) << what;
        return box;
    }

    std::unique_ptr<Mesh> mesh;
    std::unique_ptr<Font> font;
    std::vector<Object*> objects;
};

TEST_F(ScreenPixelTest, CornerPanelStaysPutWhateverTheCamera)
{
    // Top-left anchored, 30 interface units in and 20 down, 50 units square: 64 pixels centred on (38.4, 25.6).
    Object* panel = MakeObject(Vec2{30, -20}, Vec2{50, 50}, XAnchorLeft, YAnchorTop, Panel(Color{0, 1, 0, 1}));
    // The same box must come out for every camera. 50 units at 1.28 pixels a unit is 64 pixels, so
    // the edges lie 32 either side of (38.4, 25.6): left 6.4, right 70.4, bottom 57.6, with the
    // top clipped to 0.
    for (const CameraSetting& camera : kCameras)
    {
        Aim(camera);
        DrawFrame({panel});
        const std::string what = "camera turned " + std::to_string(camera.rotation);
        Expect(InkBox(), 6.4f, 0.0f, 70.4f, 57.6f, what); // its top 6.4 pixels are off the window
        // The pixel holding the centre must be pure green.
        EXPECT_TRUE(Near(At(38, 25), 0, 255, 0)) << what;
    }
}

TEST_F(ScreenPixelTest, TextLandsOverThePanelInItsColour)
{
    // A blue panel in the middle and red text on it, drawn before the panel: the text still shows on top.
    Object* text = MakeObject(Vec2{0, 0}, Vec2{1, 1}, XAnchorCenter, YAnchorCenter,
                              Label("HHHH", Color{1, 0, 0, 1}, TextAlignCenterX, TextAlignCenterY));
    // 200 by 100 units is 256 by 128 pixels about the window centre (512, 384), the exact region
    // the loops below scan.
    Object* panel = MakeObject(Vec2{0, 0}, Vec2{200, 100}, XAnchorCenter, YAnchorCenter, Panel(Color{0, 0, 1, 1}));
    DrawFrame({text, panel});
    int red = 0, blue = 0;
    for (int y = 384 - 64; y < 384 + 64; ++y)
        for (int x = 512 - 128; x < 512 + 128; ++x)
        {
            const Pixel p = At(x, y);
            // Red is counted by loose thresholds so blended edges of the glyphs still count; blue
            // must match the panel colour.
            red += p.r > 200 && p.b < 60;
            blue += Near(p, 0, 0, 255);
        }
    EXPECT_GT(red, 100);
    // More than half the region blue shows the panel was drawn, and over 100 red pixels show the
    // earlier text was not painted over.
    EXPECT_GT(blue, 256 * 128 / 2);
}

TEST_F(ScreenPixelTest, AlignmentPutsTheNamedEdgeOnThePlacement)
{
    const std::string words = "Gleaned";
    const Platform::Float2 measured = font->font->MeasureString(words, true);
    // The expected ink size in pixels is the measured size times 1.28, the pixels per interface
    // unit seen in the panel test.
    const float width = measured.x * 1.28f;
    const float height = measured.y * 1.28f;

    struct Case
    {
        TextXAlignment x;
        TextYAlignment y;
        float dx, dy; // where the measured box moves from centred, pixels, y down
    };
    // Left alignment puts the left edge on the placement, so the box moves right by half its
    // width. Right alignment moves it left, top moves it down by half its height, and bottom moves
    // it up.
    const Case cases[] = {{TextAlignCenterX, TextAlignCenterY, 0, 0},
                          {TextAlignLeft, TextAlignCenterY, width / 2, 0},
                          {TextAlignRight, TextAlignCenterY, -width / 2, 0},
                          {TextAlignCenterX, TextAlignTop, 0, height / 2},
                          {TextAlignCenterX, TextAlignBottom, 0, -height / 2}};
    // Filled by the first pass, centred alignment under the unturned camera. The order of kCameras
    // and cases makes that pass run before any other.
    Box centred;
    for (const CameraSetting& camera : kCameras)
        for (const Case& c : cases)
        {
            Aim(camera);
            UIText* text = Label(words, Color{1, 1, 1, 1}, c.x, c.y);
            Object* label = MakeObject(Vec2{0, 0}, Vec2{3, 3}, XAnchorCenter, YAnchorCenter, text);
            DrawFrame({label});
            const Box box = InkBox();
            ASSERT_FALSE(box.Empty());
            const std::string what = "alignment " + std::to_string(c.x) + "," + std::to_string(c.y) +
                                     " camera turned " + std::to_string(camera.rotation);
            if (c.x == TextAlignCenterX && c.y == TextAlignCenterY && camera.rotation == 0)
            {
                centred = box;
                // The ink lies inside the measured box, centred on the window.
                EXPECT_GE(box.left, 512 - width / 2 - 1) << what;
                EXPECT_LE(box.right, 512 + width / 2 + 1) << what;
                EXPECT_GE(box.top, 384 - height / 2 - 1) << what;
                EXPECT_LE(box.bottom, 384 + height / 2 + 1) << what;
                // The ink must also fill most of the measured width, so an empty or shrunken draw
                // fails.
                EXPECT_GT(box.Width(), width * 0.8f) << what;
            }
            // Upright at the same size for every camera; only the alignment moves it.
            Expect(box, centred.left + c.dx, centred.top + c.dy, centred.right + 1 + c.dx, centred.bottom + 1 + c.dy,
                   what);
            // Each label is freed at once. Being the last one made, it is popped from objects so
            // TearDown does not free it again.
            label->Exit();
            delete label;
            objects.pop_back();
        }
}
}
