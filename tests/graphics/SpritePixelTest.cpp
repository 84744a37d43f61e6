// Sprites, their animator and tile layers drawn for real and read back: frames, flips, tint and alpha,
// a small map of three layers over two tile sets, and no seams between tiles at a fractional zoom.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteAnimator.h"
#include "engine/graphics/SpriteSource.h"
#include "engine/graphics/TilemapRenderer.h"
#include "tests/graphics/GpuFixture.h"
#include "tests/graphics/SheetAssets.h"
#include "tests/support/LogCapture.h"

using namespace R37;
using R37::Testing::Pixel;

namespace
{
using Rgb = std::array<int, 3>;

const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, yellow{255, 255, 0}, magenta{255, 0, 255},
    cyan{0, 255, 255}, white{255, 255, 255}, orange{255, 128, 0}, purple{128, 0, 255}, teal{0, 128, 128};

class SpritePixelTest : public R37::Testing::GpuFixture
{
protected:
    void TearDown() override
    {
        for (Object* object : objects)
        {
            object->Exit();
            delete object;
        }
        objects.clear();
        assets.Clear(); // GPU textures and buffers go before the context does
        GpuFixture::TearDown();
    }

    // A sheet of solid 8 x 8 frames, row by row, written as a PNG with its sidecar and loaded.
    const SpriteSource* MakeSheet(const std::string& name, int columns, int rows, const std::vector<Rgb>& frames)
    {
        const int width = columns * 8, height = rows * 8;
        std::vector<unsigned char> texels(static_cast<size_t>(width) * height * 4, 255);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const Rgb& colour = frames[static_cast<size_t>((y / 8) * columns + x / 8)];
                for (int c = 0; c < 3; ++c)
                    texels[(static_cast<size_t>(y) * width + x) * 4 + c] = static_cast<unsigned char>(colour[c]);
            }
        return assets.LoadSheet(name, width, height, texels, columns, rows);
    }
    Object* MakeObject(Vec2 translation, Vec2 scale, BaseComponent* component)
    {
        Object* object = new Object("Thing");
        Transform* transform = new Transform();
        transform->translation = translation;
        transform->scale = scale;
        object->AddComponent(transform);
        object->AddComponent(component);
        objects.push_back(object);
        return object;
    }
    // One frame: clear, draw the objects in order, read back.
    void DrawFrame(const std::vector<Object*>& drawn)
    {
        D3d().BeginFrame();
        for (Object* object : drawn)
            object->Render();
        Capture();
    }
    bool Shows(int x, int y, const Rgb& colour, int tolerance = 2) const
    {
        return Near(At(x, y), colour[0], colour[1], colour[2], tolerance);
    }
    std::string Describe(int x, int y) const
    {
        const Pixel p = At(x, y);
        return std::to_string(x) + "," + std::to_string(y) + " shows " + std::to_string(p.r) + " " +
               std::to_string(p.g) + " " + std::to_string(p.b);
    }

    std::vector<Object*> objects;
    R37::Testing::SheetAssets assets;
};

const std::vector<Rgb> eightColours = {red, green, blue, yellow, magenta, cyan, white, orange};

TEST_F(SpritePixelTest, FrameIndexPicksTheFrameOfTheSheet)
{
    Sprite* sprite = new Sprite();
    sprite->spriteSource = MakeSheet("Colours", 4, 2, eightColours);
    sprite->mesh = assets.MakeMesh(4, 2);
    Object* object = MakeObject(Vec2{0, 0}, Vec2{2, 2}, sprite);
    for (int frame = 0; frame < 8; ++frame)
    {
        sprite->frameIndex = frame;
        DrawFrame({object});
        EXPECT_TRUE(Shows(512, 384, eightColours[frame])) << "frame " << frame << ": " << Describe(512, 384);
        // 2 units of 64 pixels, centred: nothing outside.
        const R37::Testing::Box box = InkBox();
        EXPECT_NEAR(box.Width(), 128, 1);
        EXPECT_NEAR(box.Height(), 128, 1);
    }
}

TEST_F(SpritePixelTest, FlipsMirrorTheFrame)
{
    // One frame of four texels: red, green over blue, white.
    const std::vector<unsigned char> texels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    Sprite* sprite = new Sprite();
    sprite->spriteSource = assets.LoadSheet("Quarters", 2, 2, texels, 1, 1);
    sprite->mesh = assets.MakeMesh(1, 1);
    Object* object = MakeObject(Vec2{0, 0}, Vec2{4, 4}, sprite);
    struct Case
    {
        int flipX, flipY;
        Rgb topLeft, bottomRight;
    };
    const Case cases[] = {{1, 1, red, white}, {-1, 1, green, blue}, {1, -1, blue, green}, {-1, -1, white, red}};
    for (const Case& c : cases)
    {
        sprite->flipX = c.flipX;
        sprite->flipY = c.flipY;
        DrawFrame({object});
        // The quad covers 256 pixels from (384, 256); each texel a 128-pixel square.
        EXPECT_TRUE(Shows(448, 320, c.topLeft)) << c.flipX << c.flipY << " " << Describe(448, 320);
        EXPECT_TRUE(Shows(576, 448, c.bottomRight)) << c.flipX << c.flipY << " " << Describe(576, 448);
    }
}

TEST_F(SpritePixelTest, TintAlphaAndFlatColour)
{
    const SpriteSource* sheet = MakeSheet("Blue", 1, 1, {blue});
    const Mesh* mesh = assets.MakeMesh(1, 1);
    struct Case
    {
        bool textured;
        Color color;
        float alpha;
        Rgb expected;
    };
    const Case cases[] = {
        {true, {0.2f, 0, 0, 1}, 1.0f, {51, 0, 255}}, // the colour is added to the texture
        {true, {0, 0, 0, 1}, 0.5f, {13, 13, 140}},   // half over the clear colour
        {false, {0, 1, 0, 1}, 1.0f, {0, 255, 0}},     // no sheet: a quad in the colour
    };
    for (const Case& c : cases)
    {
        Sprite* sprite = new Sprite();
        sprite->spriteSource = c.textured ? sheet : nullptr;
        sprite->mesh = mesh;
        sprite->color = c.color;
        sprite->alpha = c.alpha;
        DrawFrame({MakeObject(Vec2{0, 0}, Vec2{1, 1}, sprite)});
        EXPECT_TRUE(Shows(512, 384, c.expected, 3)) << Describe(512, 384);
    }
}

TEST_F(SpritePixelTest, AnimatorChangesTheFrameShown)
{
    Sprite* sprite = new Sprite();
    sprite->spriteSource = MakeSheet("Colours", 4, 2, eightColours);
    sprite->mesh = assets.MakeMesh(4, 2);
    SpriteAnimator* animator = new SpriteAnimator();
    animator->frameRange = Vec2{0, 2};
    animator->frameDuration = 0.1f;
    animator->isRunning = true;
    animator->isLooping = true;
    Object* object = MakeObject(Vec2{0, 0}, Vec2{1, 1}, sprite);
    object->AddComponent(animator);
    object->Initialize();
    DrawFrame({object});
    EXPECT_TRUE(Shows(512, 384, red)) << Describe(512, 384);
    for (const Rgb& expected : {green, blue, red, green})
    {
        object->Update(0.1f);
        DrawFrame({object});
        EXPECT_TRUE(Shows(512, 384, expected)) << Describe(512, 384);
    }
}

class TilemapPixelTest : public SpritePixelTest
{
protected:
    Object* MakeLayer(Vec2 at, int width, int height, std::vector<int> tiles,
                      const std::vector<TilemapRenderer::Tileset>& tilesets, Vec2 scale = Vec2{1, 1})
    {
        TilemapRenderer* layer = new TilemapRenderer();
        layer->width = width;
        layer->height = height;
        layer->tiles = std::move(tiles);
        layer->tilesets = tilesets;
        return MakeObject(at, scale, layer);
    }
};

TEST_F(TilemapPixelTest, ThreeLayersOverTwoTileSetsDrawEachFrameInItsCell)
{
    const std::vector<TilemapRenderer::Tileset> tilesets = {
        {1, MakeSheet("Colours", 4, 2, eightColours), assets.MakeMesh(4, 2)},
        {9, MakeSheet("Pair", 2, 1, {purple, teal}), assets.MakeMesh(2, 1)},
    };
    // 4 x 3 tiles with the top-left tile centred at (-1.5, 1): cell (j, k) is centred on pixel
    // (416 + 64 j, 320 + 64 k).
    const std::vector<Object*> layers = {
        MakeLayer(Vec2{-1.5f, 1}, 4, 3, {1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 1, 2}, tilesets),
        MakeLayer(Vec2{-1.5f, 1}, 4, 3, {0, 0, 0, 0, 9, 0, 0, 10, 0, 0, 0, 0}, tilesets),
        MakeLayer(Vec2{-1.5f, 1}, 4, 3, {0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 10}, tilesets),
    };
    DrawFrame(layers);
    const Rgb clear{26, 26, 26};
    const Rgb expected[3][4] = {
        {red, green, blue, yellow},
        {purple, cyan, white, teal}, // the second layer over the first
        {clear, blue, red, teal},    // the third fills an empty cell and covers another
    };
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 4; ++j)
        {
            const int x = 416 + 64 * j, y = 320 + 64 * k;
            EXPECT_TRUE(Shows(x, y, expected[k][j])) << "cell " << j << "," << k << ": " << Describe(x, y);
            // Each frame fills its whole cell: a pixel inside each corner shows the same colour.
            for (auto [dx, dy] : {std::pair{-30, -30}, {30, -30}, {-30, 30}, {30, 30}})
                EXPECT_TRUE(Shows(x + dx, y + dy, expected[k][j])) << "cell " << j << "," << k << ": "
                                                                    << Describe(x + dx, y + dy);
        }
    // Nothing beyond the map.
    EXPECT_TRUE(IsClear(At(416 - 40, 320)));
    EXPECT_TRUE(IsClear(At(416 + 64 * 3 + 40, 320)));
}

TEST_F(TilemapPixelTest, NoBackgroundShowsBetweenTilesAtAFractionalZoom)
{
    const std::vector<TilemapRenderer::Tileset> tilesets = {{1, MakeSheet("Green", 1, 1, {green}), assets.MakeMesh(1, 1)}};
    // A tile size and place whose borders fall between pixels, computed separately for each neighbour.
    Object* layer = MakeLayer(Vec2{-5.37f, 2.21f}, 24, 10, std::vector<int>(240, 1), tilesets, Vec2{0.731f, 0.613f});
    for (float zoom : {1.37f, 0.913f, 2.71f, 1.0f / 3.0f})
    {
        graphics->camera.zoom = zoom;
        graphics->camera.position = Vec2{0.13f, 0.29f};
        graphics->camera.UpdateMatrix();
        DrawFrame({layer});
        // Across the middle of the layer, through every vertical border, and down through every row.
        const R37::Testing::Box box = InkBox();
        ASSERT_FALSE(box.Empty());
        const int row = static_cast<int>(box.CenterY()), column = static_cast<int>(box.CenterX());
        for (int x = box.left + 1; x < box.right; ++x)
            ASSERT_TRUE(Shows(x, row, green)) << "zoom " << zoom << ": " << Describe(x, row);
        for (int y = box.top + 1; y < box.bottom; ++y)
            ASSERT_TRUE(Shows(column, y, green)) << "zoom " << zoom << ": " << Describe(column, y);
    }
}

TEST_F(TilemapPixelTest, NoNeighbourTexelShowsOnASheetOfOddSize)
{
    // 8 x 9 frames of 24 texels: neither count divides the sheet into binary fractions. Frames are
    // coloured as a checkerboard; the map uses only the "light" squares, so every frame's four neighbours
    // are "dark" (blue 60) and any texel read across a frame border shows.
    const int columns = 8, rows = 9, frame = 24;
    const int width = columns * frame, height = rows * frame;
    std::vector<unsigned char> texels(static_cast<size_t>(width) * height * 4, 255);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const int c = x / frame, r = y / frame;
            unsigned char* t = &texels[(static_cast<size_t>(y) * width + x) * 4];
            t[0] = static_cast<unsigned char>(40 + c * 25);
            t[1] = static_cast<unsigned char>(40 + r * 22);
            t[2] = (c + r) % 2 ? 200 : 60;
        }
    const std::vector<TilemapRenderer::Tileset> tilesets = {
        {1, assets.LoadSheet("Odd", width, height, texels, columns, rows), assets.MakeMesh(columns, rows)}};
    std::vector<int> tiles;
    for (int i = 0; i < 16 * 12; ++i)
    {
        const int light = (i * 7) % 36; // one of the 36 light frames
        const int r = light / 4, c = (light % 4) * 2 + (r % 2 ? 0 : 1);
        tiles.push_back(1 + r * columns + c);
    }
    Object* layer = MakeLayer(Vec2{-4.1f, 3.3f}, 16, 12, tiles, tilesets, Vec2{0.53f, 0.47f});
    for (float zoom : {1.0f, 1.37f, 0.913f, 2.71f, 1.0f / 3.0f, 3.9f, 0.17f, 0.11f})
        for (Vec2 camera : {Vec2{0.0f, 0.0f}, Vec2{0.013f, -0.029f}, Vec2{0.41f, 0.37f}})
        {
            graphics->camera.zoom = zoom;
            graphics->camera.position = camera;
            graphics->camera.UpdateMatrix();
            DrawFrame({layer});
            const R37::Testing::Box box = InkBox();
            ASSERT_FALSE(box.Empty());
            int dark = 0, firstX = 0, firstY = 0;
            for (int y = box.top + 1; y < box.bottom; ++y)
                for (int x = box.left + 1; x < box.right; ++x)
                {
                    if (At(x, y).b >= 130 || dark++ > 0)
                        continue;
                    firstX = x;
                    firstY = y;
                }
            EXPECT_EQ(dark, 0) << "zoom " << zoom << " camera " << camera.x << "," << camera.y << ": "
                               << Describe(firstX, firstY);
        }
}
}
