// The tile layer's placement, frames, tile-set choice and culling through the back end's draw recorder,
// and GetTileAt's answers (no GPU needed).
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/graphics/TilemapRenderer.h"
#include "tests/graphics/RecordingGraphics.h"
#include "tests/support/LogCapture.h"

using namespace R37;
using R37::Testing::LogCapture;

namespace
{
class TilemapRendererTest : public R37::Testing::RecordingGraphicsTest
{
protected:
    TilemapRenderer* MakeLayer(int width, int height, std::vector<int> tiles, Vec2 at, Vec2 scale)
    {
        TilemapRenderer* layer = new TilemapRenderer();
        layer->width = width;
        layer->height = height;
        layer->tiles = std::move(tiles);
        MakeObject("TilemapRender-Ground", at, scale, layer);
        return layer;
    }
    static Vec2 Centre(const D3DInterface::RecordedDraw& draw)
    {
        return Vec2{draw.constants.transform.m[0][3], draw.constants.transform.m[1][3]};
    }
};

TEST_F(TilemapRendererTest, EachTileIsPlacedScaledAndFramedFromItsSet)
{
    TilemapRenderer* layer = MakeLayer(3, 2, {1, 2, 3, 4, 5, 6}, Vec2{10, 20}, Vec2{2, 3});
    layer->tilesets.push_back({1, MakeSheet("Sheet.png", 64, 32, 4, 2), MakeMesh(4, 2)});
    graphics->camera.position = Vec2{12, 18};
    layer->GetOwner()->Render();

    ASSERT_EQ(Draws().size(), 6u);
    const D3DInterface::RecordedDraw& five = Draws()[4]; // column 1, row 1
    EXPECT_FLOAT_EQ(Centre(five).x, 12.0f);
    EXPECT_FLOAT_EQ(Centre(five).y, 17.0f);
    EXPECT_FLOAT_EQ(five.constants.texOffset.x, 0.0f);
    EXPECT_FLOAT_EQ(five.constants.texOffset.y, 0.5f);
    EXPECT_FLOAT_EQ(five.constants.transform.m[0][0], 2.004f);
    EXPECT_FLOAT_EQ(five.constants.transform.m[1][1], 3.006f);
    EXPECT_EQ(five.constants.transform.m[0][1], 0.0f);
    EXPECT_EQ(five.shader, graphics->d3d.texturedPS);
    EXPECT_EQ(five.constants.tintColor.a, 1.0f);
    EXPECT_EQ(five.constants.alpha, 1.0f);
    EXPECT_FLOAT_EQ(Draws()[3].constants.texOffset.x, 0.75f); // id 4: the last frame of the top row
}

TEST_F(TilemapRendererTest, OnlyTheTilesInViewAreDrawn)
{
    // Zoom 64 on a 1024 x 768 window at 1.6 pixels a unit shows 10 x 7.5 units.
    graphics->camera.unitSize = Vec2{640, 180};
    graphics->camera.zoom = 64.0f;
    graphics->camera.position = Vec2{50.3f, -40.2f};
    std::vector<int> tiles(100 * 100, 1);
    tiles[40 * 100 + 50] = 0; // two holes in view, one outside
    tiles[44 * 100 + 50] = 0;
    tiles[30 * 100 + 50] = 0;
    TilemapRenderer* layer = MakeLayer(100, 100, tiles, Vec2{0, 0}, Vec2{1, 1});
    layer->tilesets.push_back({1, MakeSheet("Grass.png", 16, 16, 1, 1), MakeMesh(1, 1)});

    struct Case
    {
        bool useUnitSize;
        int firstColumn, lastColumn, firstRow, lastRow, holes;
    };
    const Case cases[] = {
        {true, 44, 55, 35, 44, 2},
        {false, 41, 58, 33, 46, 2}, // the camera then draws one pixel a unit: a 16 x 12 view
    };
    for (const Case& c : cases)
    {
        graphics->camera.useUnitSize = c.useUnitSize;
        graphics->d3d.recordedDraws.clear();
        layer->GetOwner()->Render();
        const size_t visible = (c.lastColumn - c.firstColumn + 1) * (c.lastRow - c.firstRow + 1);
        ASSERT_EQ(Draws().size(), visible - c.holes);
        EXPECT_FLOAT_EQ(Centre(Draws().front()).x, static_cast<float>(c.firstColumn));
        EXPECT_FLOAT_EQ(Centre(Draws().front()).y, static_cast<float>(-c.firstRow));
        EXPECT_FLOAT_EQ(Centre(Draws().back()).x, static_cast<float>(c.lastColumn));
        EXPECT_FLOAT_EQ(Centre(Draws().back()).y, static_cast<float>(-c.lastRow));
    }
}

TEST_F(TilemapRendererTest, TileSetIsTheLastWhoseFirstIdIsNotAbove)
{
    // Vertex counts tell the sets' meshes apart.
    TilemapRenderer* layer = MakeLayer(5, 1, {2, 5, 9, 12, -5}, Vec2{0, 0}, Vec2{1, 1});
    layer->tilesets.push_back({5, MakeSheet("A.png", 32, 16, 4, 2), MakeMesh(4, 2, 6)});
    layer->tilesets.push_back({9, MakeSheet("B.png", 16, 8, 2, 1), MakeMesh(2, 1, 7)});
    layer->GetOwner()->Render();
    ASSERT_EQ(Draws().size(), 5u);
    const uint32_t expectedMesh[] = {6, 6, 7, 7, 7}; // 2 is below every set: the first; -5 is huge unsigned
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(Draws()[i].count, expectedMesh[i]) << "tile " << i;
    EXPECT_FLOAT_EQ(Draws()[1].constants.texOffset.x, 0.0f); // 5 is A's first frame
    EXPECT_FLOAT_EQ(Draws()[3].constants.texOffset.x, 0.5f); // 12 is B's fourth frame: column 1 of 2
    EXPECT_FLOAT_EQ(Draws()[3].constants.texOffset.y, 1.0f); // row 1 of 1: off the sheet, as the data says
}

TEST_F(TilemapRendererTest, SetsWithoutSheetOrMeshAndBrokenLayers)
{
    // A set without a sheet keeps the previous tile's frame; one without a mesh reports each tile.
    TilemapRenderer* layer = MakeLayer(5, 1, {2, 9, 10, 10, 1}, Vec2{0, 0}, Vec2{1, 1});
    layer->tilesets.push_back({1, MakeSheet("A.png", 32, 16, 4, 2), MakeMesh(4, 2)});
    layer->tilesets.push_back({9, nullptr, MakeMesh(1, 1, 7)});
    layer->tilesets.push_back({10, nullptr, nullptr});
    {
        LogCapture log(TraceWarning);
        layer->GetOwner()->Render();
        EXPECT_EQ(log.Text(), "Object \"TilemapRender-Ground\"'s TilemapRenderer is missing a Mesh.\n"
                              "Object \"TilemapRender-Ground\"'s TilemapRenderer is missing a Mesh.\n");
    }
    ASSERT_EQ(Draws().size(), 3u);
    EXPECT_EQ(Draws()[1].count, 7u);
    EXPECT_FLOAT_EQ(Draws()[1].constants.texOffset.x, 0.25f); // id 2's frame, kept
    EXPECT_FLOAT_EQ(Draws()[2].constants.texOffset.x, 0.0f);

    // A list shorter than the grid draws what it holds; a tile of no size draws nothing.
    graphics->d3d.recordedDraws.clear();
    TilemapRenderer* shorter = MakeLayer(3, 3, {1, 1, 1, 1}, Vec2{0, 0}, Vec2{1, 1});
    shorter->tilesets = {{1, nullptr, MakeMesh(1, 1)}};
    shorter->GetOwner()->Render();
    EXPECT_EQ(Draws().size(), 4u);
    graphics->d3d.recordedDraws.clear();
    TilemapRenderer* flat = MakeLayer(3, 3, std::vector<int>(9, 1), Vec2{0, 0}, Vec2{0, 1});
    flat->tilesets = shorter->tilesets;
    flat->GetOwner()->Render();
    EXPECT_TRUE(Draws().empty());

    // No Transform: reported every frame, and the layer stays enabled.
    TilemapRenderer* loose = new TilemapRenderer();
    loose->width = 1;
    loose->height = 1;
    loose->tiles = {1};
    loose->tilesets = shorter->tilesets;
    Object* bare = new Object("Bare");
    bare->AddComponent(loose);
    objects.push_back(bare);
    LogCapture log(TraceWarning);
    bare->Render();
    bare->Render();
    EXPECT_EQ(log.Text(), "Object \"Bare\" is missing a Transform for TilemapRenderer.\n"
                          "Object \"Bare\" is missing a Transform for TilemapRenderer.\n");
    EXPECT_TRUE(loose->enabled);
}

TEST_F(TilemapRendererTest, LayerWithItsOwnShaderDrawsWithIt)
{
    TilemapRenderer* water = MakeLayer(1, 1, {1}, Vec2{0, 0}, Vec2{1, 1});
    water->tilesets.push_back({1, MakeSheet("Water.png", 16, 16, 1, 1), MakeMesh(1, 1)});
    water->pixelShader = 77;
    water->GetOwner()->Render();
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].shader, 77u);
}

TEST_F(TilemapRendererTest, GetTileAtAnswersIndexAndSheetName)
{
    TilemapRenderer* layer = MakeLayer(3, 2, {1, 9, 0, 10, 3, 2}, Vec2{10, 20}, Vec2{2, 3});
    layer->tilesets.push_back({1, MakeSheet("A.png", 32, 16, 4, 2), MakeMesh(4, 2)});
    layer->tilesets.push_back({9, MakeSheet("B.png", 16, 8, 2, 1), MakeMesh(2, 1)});
    struct Case
    {
        Vec2 at;
        int index;
        const char* sheet;
    };
    const Case cases[] = {
        {{10, 20}, 0, "A.png"},      // the object's own position: the top-left tile
        {{8.8f, 20}, 0, "A.png"},    // 0.6 tile to its left: still column 0
        {{7.8f, 20}, 0, "A.png"},    // 1.1 tiles: truncation still gives column 0
        {{6.8f, 20}, -1, "NULL"},    // 1.6 tiles: off the layer
        {{12, 20}, 0, "B.png"},      // id 9
        {{14, 20}, -1, "A.png"},     // id 0: minus the first set's first id
        {{10, 17}, 1, "B.png"},      // row 1: id 10
        {{14.9f, 16.1f}, 1, "A.png"}, // id 2, near the tile's corner
        {{16, 20}, -1, "NULL"},      // past the last column
        {{10, 14}, -1, "NULL"},      // past the last row
        {{10, 24.6f}, -1, "NULL"},   // above the first row by more than half a tile and a bit
    };
    for (const Case& c : cases)
    {
        const std::pair<int, std::string> tile = layer->GetTileAt(c.at);
        EXPECT_EQ(tile.first, c.index) << c.at.x << "," << c.at.y;
        EXPECT_EQ(tile.second, c.sheet) << c.at.x << "," << c.at.y;
    }

    layer->tiles.resize(3); // the second row missing reads as empty
    EXPECT_EQ(layer->GetTileAt(Vec2{10, 17}), std::make_pair(-1, std::string("A.png")));
    layer->tilesets[0].spriteSource = nullptr;
    EXPECT_EQ(layer->GetTileAt(Vec2{10, 20}), std::make_pair(0, std::string("NULL")));
    layer->tilesets.clear();
    EXPECT_EQ(layer->GetTileAt(Vec2{10, 20}), std::make_pair(-1, std::string("NULL")));
}
}
