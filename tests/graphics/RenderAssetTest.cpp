// Mesh files in both forms, sprite-sheet sidecars and the render assets' loaders with broken or missing
// input, without a GPU: loaders then fail as they would on a refused buffer or texture.
#include <string>

#include <gtest/gtest.h>

#include "engine/AssetLibrarySystem.h"
#include "engine/Stream.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/SpriteSource.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"

using namespace R37;
using R37::Testing::LogCapture;
using R37::Testing::TempFolder;
using R37::Testing::WorkingDirectory;

namespace
{
// Writes json to mesh.json in a temporary folder that lives only for this call, then has mesh read
// it through a Stream. The vertices come back by value, while the mesh keeps the grid and topology
// it read.
std::vector<Vertex> VerticesOf(const std::string& json, Mesh& mesh)
{
    TempFolder folder;
    Stream stream(folder.Write("mesh.json", json));
    return mesh.ReadVertices(stream);
}

TEST(MeshTest, FrameQuadShowsTheTopLeftFrameInsetByEpsilon)
{
    Mesh mesh("Mesh8x4");
    std::vector<Vertex> v = VerticesOf(R"({"Columns": 8, "Rows": 4})", mesh);
    EXPECT_EQ(mesh.columns, 8);
    EXPECT_EQ(mesh.rows, 4);
    EXPECT_EQ(mesh.topology, 4);
    ASSERT_EQ(v.size(), 6u);
    // One frame of an 8 by 4 grid is 1/8 by 1/4 of the texture. Each UV is inset by e from the
    // frame's edges, so the frame's far edges sit at fu = 0.125 − 0.0001 and fv = 0.25 − 0.0001.
    const float e = 0.0001f, fu = 0.125f - e, fv = 0.25f - e;
    // The quad is two triangles, bottom-left, top-left, top-right then bottom-left, top-right,
    // bottom-right, spanning −0.5..0.5. The top (y = 0.5) maps to v = e and the bottom to fv.
    const float expected[6][4] = {{-.5f, -.5f, e, fv}, {-.5f, .5f, e, e},  {.5f, .5f, fu, e},
                                  {-.5f, -.5f, e, fv}, {.5f, .5f, fu, e}, {.5f, -.5f, fu, fv}};
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(v[i].position.x, expected[i][0]);
        EXPECT_EQ(v[i].position.y, expected[i][1]);
        EXPECT_FLOAT_EQ(v[i].uv.x, expected[i][2]);
        EXPECT_FLOAT_EQ(v[i].uv.y, expected[i][3]);
        // Mesh files default each vertex colour to (0, 0, 0, 1), checked here through alpha and
        // red.
        EXPECT_EQ(v[i].color.a, 1.0f);
        EXPECT_EQ(v[i].color.r, 0.0f);
    }
}

TEST(MeshTest, VerticesWinOverRowsAndDefaultEachKey)
{
    Mesh mesh("Triangle");
    std::vector<Vertex> v = VerticesOf(
        R"({"Rows": 2, "Columns": 2, "Vertices": [{"Position": [1, 2], "UV": {"x": 0.5, "y": 1}},
            {"Color": [1, 0, 0, 0.5]}, {}]})",
        mesh);
    // Once a Vertices array is present, Rows and Columns are ignored and stay 0, not the 1 the
    // grid path gives.
    EXPECT_EQ(mesh.rows, 0);
    EXPECT_EQ(mesh.columns, 0);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].position.y, 2.0f);
    EXPECT_EQ(v[0].uv.x, 0.5f);
    EXPECT_EQ(v[0].color.a, 1.0f); // default (0, 0, 0, 1)
    EXPECT_EQ(v[1].color.r, 1.0f);
    EXPECT_EQ(v[1].color.a, 0.5f);
    // An empty vertex object defaults every key, so its position is zero.
    EXPECT_EQ(v[2].position.x, 0.0f);
}

TEST(MeshTest, FrameCountsBelowOneOrOfTheWrongTypeReadAsOne)
{
    struct Case
    {
        const char* json;
        int columns, rows;
    };
    // Columns or rows below 1, missing, or not a number read as 1. A float truncates (2.9 gives 2)
    // and true reads as 1.
    const Case cases[] = {
        {R"({"Columns": 0, "Rows": 3})", 1, 3},
        {R"({"Columns": -4, "Rows": -1})", 1, 1},
        {R"({"Columns": "eight", "Rows": 2})", 1, 2},
        {R"({})", 1, 1},
        {R"({"Columns": 2.9, "Rows": true})", 2, 1}, // floats truncate, true is 1
    };
    for (const Case& c : cases)
    {
        LogCapture log(TraceWarning);
        Mesh mesh("Odd");
        std::vector<Vertex> v = VerticesOf(c.json, mesh);
        EXPECT_EQ(mesh.columns, c.columns) << c.json;
        EXPECT_EQ(mesh.rows, c.rows) << c.json;
        ASSERT_EQ(v.size(), 6u);
        // The third vertex's u is the frame width minus the inset, e.g. 2 columns give 0.5 −
        // 0.0001.
        EXPECT_FLOAT_EQ(v[2].uv.x, 1.0f / c.columns - 0.0001f);
    }
}

TEST(SpriteSourceTest, SidecarPathReplacesOnlyTheFileNamesExtension)
{
    // Only the last path component's extension is swapped. A dot in a directory name (v1.2) or a
    // leading dot (.hidden) is not an extension, so .json is appended instead.
    const std::pair<const char*, const char*> cases[] = {
        {"Assets/Sprites/hero.png", "Assets/Sprites/hero.json"},
        {"Assets/Sprites/sheets/a.b.png", "Assets/Sprites/sheets/a.b.json"},
        {"Assets/Sprites/hero", "Assets/Sprites/hero.json"},
        {"Assets/Sprites/.hidden", "Assets/Sprites/.hidden.json"},
        {"Assets/Sprites/v1.2/hero", "Assets/Sprites/v1.2/hero.json"},
    };
    for (const auto& [image, sidecar] : cases)
        EXPECT_EQ(SpriteSource::SidecarPath(image), sidecar);
}

TEST(SpriteSourceTest, SidecarKeysDefaultToOneAndClampBelowOne)
{
    struct Case
    {
        const char* json;
        int columns, rows;
    };
    // Keys other than Columns and Rows are ignored.
    const Case cases[] = {{R"({"Rows": 3})", 1, 3},
                          {R"({"Columns": 4, "Rows": 3, "Other": 9})", 4, 3},
                          {R"({"Columns": 0, "Rows": -2})", 1, 1}};
    for (const Case& c : cases)
    {
        LogCapture log(TraceWarning);
        TempFolder folder;
        Stream stream(folder.Write("hero.json", c.json));
        SpriteSource source("hero.png");
        source.ReadSidecar(stream);
        EXPECT_EQ(source.columns, c.columns) << c.json;
        EXPECT_EQ(source.rows, c.rows) << c.json;
    }
}

// The loaders through their libraries, as the game asks for assets.
class RenderAssetLoaderTest : public testing::Test
{
protected:
    TempFolder folder;
    // Declared after folder, so it is built once the folder exists and destroyed before it.
    // Relative asset paths such as Data/Meshes/... are written into and read from folder.path.
    WorkingDirectory here{folder.path};
};

TEST_F(RenderAssetLoaderTest, MissingMeshIsNullAndTriedAgain)
{
    AssetLibrarySystem<const Mesh> meshes;
    {
        LogCapture log(TraceWarning);
        // A missing mesh yields nullptr and is not cached, so the later call reads the file again.
        EXPECT_EQ(meshes.GetAsset("Nowhere"), nullptr);
    }
    folder.Write("Data/Meshes/Nowhere.json", R"({"Columns": 2, "Rows": 2})");
    LogCapture log(TraceWarning);
    const Mesh* mesh = meshes.GetAsset("Nowhere");
    // Without a GPU the mesh is still returned and kept, only its buffer is null.
    ASSERT_NE(mesh, nullptr); // found now; its buffer is refused without a GPU
    EXPECT_EQ(mesh->buffer, nullptr);
    EXPECT_NE(log.Text().find("[D3DInterface] Failed to create mesh.\n"), std::string::npos);
    // The same pointer again: the refused mesh is cached, not reloaded.
    EXPECT_EQ(meshes.GetAsset("Nowhere"), mesh);
    // Exit ends each test whose library holds an asset; the missing-image test, whose library
    // holds none, skips it.
    meshes.Exit();
}

TEST_F(RenderAssetLoaderTest, MissingImageIsNullAndReadsNoSidecar)
{
    // The sidecar exists, but the texture fails first, so the log must never mention hero.json.
    folder.Write("Assets/Sprites/hero.json", R"({"Columns": 2})");
    AssetLibrarySystem<const SpriteSource> sprites;
    LogCapture log(TraceWarning);
    EXPECT_EQ(sprites.GetAsset("hero.png"), nullptr);
    const std::string text = log.Text();
    EXPECT_NE(text.find("[D3DInterface] Failed to load texture at path \"Assets/Sprites/hero.png\".\n"),
              std::string::npos);
    EXPECT_EQ(text.find("hero.json"), std::string::npos);
}

TEST_F(RenderAssetLoaderTest, FailedFontIsKeptAndNotRetried)
{
    AssetLibrarySystem<const Font> fonts;
    const Font* font = nullptr;
    {
        LogCapture log(TraceWarning);
        font = fonts.GetAsset("Missing");
        EXPECT_NE(log.Text().find("[D3DInterface] Failed to load font at path \"Assets/Fonts/Missing.spritefont\".\n"),
                  std::string::npos);
    }
    // Unlike a mesh, a failed font still gives a non-null Font whose font is null.
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->font, nullptr);
    LogCapture second(TraceWarning);
    EXPECT_EQ(fonts.GetAsset("Missing"), font);
    // The second lookup logs nothing, because the cached Font is returned without another load
    // attempt.
    EXPECT_EQ(second.Text(), "");
    fonts.Exit();
}
}
