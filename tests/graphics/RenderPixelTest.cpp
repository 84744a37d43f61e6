// Frames drawn for real and read back: the clear, meshes through the camera, the shaders' colour rules,
// textures, the motion shader, debug shapes, text and resizing.
#include <cmath>
#include <fstream>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "engine/AssetLibrarySystem.h"
#include "engine/graphics/SpriteSource.h"
#include "tests/graphics/GpuFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PrivateDisplay.h"
#include "tests/support/XWindow.h"

using namespace R37;
using R37::Testing::Box;
using R37::Testing::LogCapture;
using R37::Testing::Pixel;

namespace
{
using RenderPixelTest = R37::Testing::GpuFixture;

TEST_F(RenderPixelTest, BeginFrameClearsEveryPixelToTheClearColour)
{
    D3d().BeginFrame();
    Capture();
    ASSERT_EQ(capturedWidth, windowWidth);
    for (auto [x, y] : {std::pair{0, 0}, {1023, 0}, {0, 767}, {1023, 767}, {512, 384}})
        EXPECT_TRUE(Near(At(x, y), 26, 26, 26, 1)) << x << "," << y;
    EXPECT_TRUE(InkBox().Empty());
}

// The clear waits for the frame's first draw, but takes the colour BeginFrame found, and the first frame's
// leftovers never show in the next.
TEST_F(RenderPixelTest, TheClearTakesTheColourOfBeginFrameAndCoversWhatCameBefore)
{
    auto quad = UnitQuad();
    DrawQuad(quad.get(), Place(0, 0, 20, 20), Color{1, 0, 0, 1}, 1.0f, D3d().plainPS); // queued before a frame
    const Color before = D3d().clearColor;
    D3d().clearColor = Color{0.2f, 0.4f, 0.6f, 1.0f};
    D3d().BeginFrame();
    D3d().clearColor = before; // changed after the frame opened: not this frame's clear
    DrawQuad(quad.get(), Place(3, 3), Color{0, 0, 1, 1}, 1.0f, D3d().plainPS);
    Capture();
    EXPECT_TRUE(Near(At(512, 384), 51, 102, 153, 1));
    EXPECT_TRUE(Near(At(5, 5), 51, 102, 153, 1));
    EXPECT_TRUE(Near(At(512 + 3 * 64, 384 - 3 * 64), 0, 0, 255, 1));
}

TEST_F(RenderPixelTest, FlatQuadCoversItsUnitsThroughTheCamera)
{
    auto quad = UnitQuad();
    struct Case
    {
        Vec2 cameraPosition;
        float zoom;
        Matrix4 transform;
        int left, top, size; // expected pixels
    };
    // 64 pixels a unit at zoom 1; a translation is read from the stored rows' last column.
    const Case cases[] = {
        {{0, 0}, 1.0f, Place(0, 0), 480, 352, 64},
        {{0, 0}, 1.0f, Place(2, 1), 480 + 128, 352 - 64, 64},
        {{1, 0}, 2.0f, Place(1, 0), 448, 320, 128},
        {{0, 0}, 1.0f, Place(0, 0, 2, 2), 448, 320, 128},
    };
    for (const Case& c : cases)
    {
        graphics->camera.position = c.cameraPosition;
        graphics->camera.zoom = c.zoom;
        graphics->camera.UpdateMatrix();
        D3d().BeginFrame();
        DrawQuad(quad.get(), c.transform, Color{1, 0, 0, 1}, 1.0f, D3d().plainPS);
        Capture();
        Box box = InkBox();
        EXPECT_NEAR(box.left, c.left, 1);
        EXPECT_NEAR(box.top, c.top, 1);
        EXPECT_NEAR(box.Width(), c.size, 1);
        EXPECT_NEAR(box.Height(), c.size, 1);
        EXPECT_TRUE(Near(At(static_cast<int>(box.CenterX()), static_cast<int>(box.CenterY())), 255, 0, 0));
    }
}

TEST_F(RenderPixelTest, PlainShaderColourAndAlphaRules)
{
    auto quad = UnitQuad();
    struct Case
    {
        Color tint;
        float alpha;
        int r, g, b;
    };
    // Alpha is (vertex a + tint a squared) times alpha: an opaque tint at 0.25 blends half.
    const Case cases[] = {
        {{0, 1, 0, 1}, 1.0f, 0, 255, 0},
        {{1, 0, 0, 1}, 0.25f, 140, 13, 13},
        {{1, 0, 0, 1}, 0.5f, 255, 0, 0}, // clamped to opaque
        {{1, 0, 0, 0.5f}, 1.0f, 128, 0, 0}, // the tint weighs itself by its alpha
    };
    // A small flat quad shares the textured program; one over much of the view has a program of its own.
    for (const Case& c : cases)
        for (float size : {1.0f, 20.0f})
        {
            D3d().BeginFrame();
            DrawQuad(quad.get(), Place(0, 0, size, size), c.tint, c.alpha, D3d().plainPS);
            Capture();
            EXPECT_TRUE(Near(At(512, 384), c.r, c.g, c.b, 3))
                << size << ": " << At(512, 384).r << " " << At(512, 384).g << " " << At(512, 384).b;
        }
}

// A flat quad whose alpha reaches 1 everywhere goes out without blending (the same pixels); one whose
// mesh or tint lets the alpha fall below 1 must still blend, in the next draw.
TEST_F(RenderPixelTest, FlatQuadsOfFullAlphaDrawExactlyAndOthersStillBlend)
{
    auto quad = UnitQuad();
    const Color clearVertex{0.0f, 0.0f, 0.0f, 0.0f};
    std::unique_ptr<MeshBuffer> seeThrough(CreateMeshBuffer(
        {{{-0.5f, -0.5f}, clearVertex, {0.0f, 1.0f}}, {{-0.5f, 0.5f}, clearVertex, {0.0f, 0.0f}},
         {{0.5f, 0.5f}, clearVertex, {1.0f, 0.0f}}, {{-0.5f, -0.5f}, clearVertex, {0.0f, 1.0f}},
         {{0.5f, 0.5f}, clearVertex, {1.0f, 0.0f}}, {{0.5f, -0.5f}, clearVertex, {1.0f, 1.0f}}}));
    EXPECT_FLOAT_EQ(Platform::GpuVertexColoursOf(quad->buffer).alphaFloor, 1.0f);
    EXPECT_FLOAT_EQ(Platform::GpuVertexColoursOf(seeThrough->buffer).alphaFloor, 0.0f);
    EXPECT_FLOAT_EQ(Platform::GpuVertexColoursOf(0).alphaFloor, 0.0f);

    D3d().BeginFrame();
    DrawQuad(quad.get(), Place(-3, 0), Color{0.2f, 0.4f, 0.6f, 1}, 1.0f, D3d().plainPS);
    DrawQuad(seeThrough.get(), Place(0, 0), Color{1, 0, 0, 0.5f}, 1.0f, D3d().plainPS);
    Capture();
    EXPECT_TRUE(Near(At(512 - 192, 384), 51, 102, 153, 0)) << "drawn as it is";
    // Half red weighed by its own alpha, at a quarter over the clear colour.
    EXPECT_TRUE(Near(At(512, 384), 51, 20, 20, 2)) << At(512, 384).r << " " << At(512, 384).g;
}

// A flat quad over the view whose alpha is 0 or less writes only alpha, unblended: the colour under it must
// stay exactly as it was and its alpha become 0, as blending gives; one with a little alpha still blends.
TEST_F(RenderPixelTest, AFlatQuadOfNoAlphaOverTheViewKeepsTheColourAndZeroesTheAlpha)
{
    auto quad = UnitQuad();
    const auto frame = [&](const Color* tint, float alpha) {
        D3d().BeginFrame();
        DrawQuad(quad.get(), Place(-4, 0, 4, 4), Color{0.2f, 0.4f, 0.6f, 1}, 1.0f, D3d().plainPS);
        if (tint)
            DrawQuad(quad.get(), Place(0, 0, 20, 20), *tint, alpha, D3d().plainPS);
        DrawQuad(quad.get(), Place(4, 0, 4, 4), Color{0.8f, 0.2f, 0.0f, 1}, 1.0f, D3d().plainPS); // drawn after
        Capture();
        return pixels;
    };
    const std::vector<uint8_t> without = frame(nullptr, 0.0f);
    struct Case
    {
        const char* what;
        Color tint;
        float alpha;
    };
    const Case cases[] = {
        {"alpha 0", {0.3f, 0.6f, 0.9f, 1}, 0.0f},
        {"negative alpha", {1, 1, 1, 1}, -0.5f},
        {"a tint of no alpha", {1, 0, 0, 0}, 0.0f},
        {"a tint far out of range", {5.0e3f, -7.0f, 1.0e17f, 2.0f}, 0.0f},
    };
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> with = frame(&c.tint, c.alpha);
        ASSERT_EQ(with.size(), without.size());
        size_t wrong = 0;
        for (size_t i = 0; i < with.size(); i += 4)
        {
            const size_t pixel = i / 4;
            const bool after = At(static_cast<int>(pixel % capturedWidth), static_cast<int>(pixel / capturedWidth)).r == 204;
            wrong += with[i] != without[i] || with[i + 1] != without[i + 1] || with[i + 2] != without[i + 2] ||
                     with[i + 3] != (after ? without[i + 3] : 0);
        }
        EXPECT_EQ(wrong, 0u) << c.what;
    }
    const Color red{1, 0, 0, 1};
    frame(&red, 0.02f); // alpha (1 + 1) x 0.02: 4 % red over the first quad
    EXPECT_TRUE(Near(At(256, 384), 59, 98, 147, 2)) << At(256, 384).r << " " << At(256, 384).g;
    EXPECT_NEAR(At(256, 384).a, 10, 1);
}

// A flat quad over the view whose mesh has one colour takes its colour and alpha flat from a vertex instead
// of interpolating them at each pixel. The same quad from a buffer holding one more vertex of another colour
// (not drawn) is interpolated: every byte of the two frames must match, over several colours beneath. The
// meshes have the colour mesh files default to, as every shipped one does.
TEST_F(RenderPixelTest, AFlatQuadOfOneMeshColourDrawsAsItsInterpolatedColour)
{
    const Color meshDefault{0.0f, 0.0f, 0.0f, 1.0f};
    const auto quadOf = [&](Color colour, bool spare) {
        std::vector<Vertex> vertices = {
            {{-0.5f, -0.5f}, colour, {0.0f, 1.0f}}, {{-0.5f, 0.5f}, colour, {0.0f, 0.0f}},
            {{0.5f, 0.5f}, colour, {1.0f, 0.0f}},   {{-0.5f, -0.5f}, colour, {0.0f, 1.0f}},
            {{0.5f, 0.5f}, colour, {1.0f, 0.0f}},   {{0.5f, -0.5f}, colour, {1.0f, 1.0f}}};
        if (spare)
            vertices.push_back({{0.0f, 0.0f}, Color{0.5f, 0.5f, 0.5f, 0.5f}, {0.0f, 0.0f}});
        std::unique_ptr<MeshBuffer> mesh(CreateMeshBuffer(vertices));
        if (mesh)
            mesh->count = 6;
        return mesh;
    };
    const float infinite = std::numeric_limits<float>::infinity();
    auto one = quadOf(meshDefault, false);
    auto interpolated = quadOf(meshDefault, true);
    auto unbounded = quadOf(Color{infinite, 0, 0, 1}, false);
    ASSERT_TRUE(one && interpolated && unbounded);
    EXPECT_TRUE(Platform::GpuVertexColoursOf(one->buffer).oneColour);
    EXPECT_FALSE(Platform::GpuVertexColoursOf(interpolated->buffer).oneColour);
    EXPECT_FALSE(Platform::GpuVertexColoursOf(unbounded->buffer).oneColour);

    auto strip = UnitQuad();
    const auto frame = [&](const MeshBuffer* mesh, Color tint, float alpha) {
        D3d().BeginFrame();
        const Color beneath[] = {{0.9f, 0.1f, 0.3f, 1}, {0.2f, 0.7f, 0.5f, 1}, {0.4f, 0.4f, 1.0f, 0.6f}};
        for (int i = 0; i < 3; ++i)
            DrawQuad(strip.get(), Place(-6.0f + 4.0f * static_cast<float>(i), 0, 4, 12), beneath[i], 1.0f,
                     D3d().plainPS);
        DrawQuad(mesh, Place(0, 0, 20, 20), tint, alpha, D3d().plainPS);
        Capture();
        return pixels;
    };
    struct Case
    {
        Color tint;
        float alpha;
    };
    std::vector<Case> cases = {
        {{0.3f, 0.6f, 0.9f, 0.35f}, 1.0f},   // the weather's kind of tint
        {{0.3f, 0.6f, 0.9f, 0.35f}, 0.0f},   // in fair weather: alpha only
        {{1.5f, -0.2f, 0.1f, 0.9f}, 0.45f},  // out of range, clamped by the GPU
        {{0.2f, 0.2f, 0.2f, 0.0f}, -0.5f},
    };
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int i = 0; i < 12; ++i)
        cases.push_back({{next(), next(), next(), next()}, next() * 1.2f});

    for (const Case& c : cases)
    {
        const std::vector<uint8_t> expected = frame(interpolated.get(), c.tint, c.alpha);
        const std::vector<uint8_t> drawn = frame(one.get(), c.tint, c.alpha);
        ASSERT_EQ(drawn.size(), expected.size());
        size_t wrong = 0;
        for (size_t i = 0; i < drawn.size(); ++i)
            wrong += drawn[i] != expected[i];
        EXPECT_EQ(wrong, 0u) << c.tint.r << " " << c.tint.g << " " << c.tint.b << " " << c.tint.a << " x " << c.alpha;
    }
}

class TexturedPixelTest : public RenderPixelTest
{
protected:
    // 2x2: red, green / blue, white.
    std::unique_ptr<Texture> MakeTexture()
    {
        const unsigned char texels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        std::filesystem::create_directories("Assets/Sprites");
        stbi_write_png("Assets/Sprites/Quad.png", 2, 2, 4, texels, 8);
        return std::unique_ptr<Texture>(D3d().LoadTexture("Assets/Sprites/Quad.png"));
    }
    // 2x2 of one colour, under a name of its own.
    std::unique_ptr<Texture> SolidTexture(const std::string& name, Pixel colour)
    {
        std::vector<unsigned char> texels;
        for (int i = 0; i < 4; ++i)
            texels.insert(texels.end(), {static_cast<unsigned char>(colour.r), static_cast<unsigned char>(colour.g),
                                         static_cast<unsigned char>(colour.b), 255});
        std::filesystem::create_directories("Assets/Sprites");
        const std::string path = "Assets/Sprites/" + name + ".png";
        stbi_write_png(path.c_str(), 2, 2, 4, texels.data(), 8);
        return std::unique_ptr<Texture>(D3d().LoadTexture(path));
    }
};

TEST_F(TexturedPixelTest, TexelsArriveUnflippedWithPointSamplingAndAdditiveTint)
{
    auto quad = UnitQuad();
    // The same quad with vertices that add a little green, weighed by their alpha like the tint.
    const Color green{0.0f, 0.2f, 0.0f, 1.0f};
    std::unique_ptr<MeshBuffer> greenQuad(
        CreateMeshBuffer({{{-0.5f, -0.5f}, green, {0.0f, 1.0f}}, {{-0.5f, 0.5f}, green, {0.0f, 0.0f}},
                          {{0.5f, 0.5f}, green, {1.0f, 0.0f}}, {{-0.5f, -0.5f}, green, {0.0f, 1.0f}},
                          {{0.5f, 0.5f}, green, {1.0f, 0.0f}}, {{0.5f, -0.5f}, green, {1.0f, 1.0f}}}));
    auto texture = MakeTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width, 2);
    struct Case
    {
        Color tint;
        float alpha;
        bool greenVertices;
        Pixel topLeft, bottomLeft;
    };
    const Case cases[] = {
        {{0, 0, 0, 1}, 1.0f, false, {255, 0, 0, 0}, {0, 0, 255, 0}},     // exact texels
        {{0.5f, 0, 0, 0}, 1.0f, false, {255, 0, 0, 0}, {0, 0, 255, 0}},  // a tint of no alpha adds nothing
        {{0.2f, 0, 0, 1}, 1.0f, false, {255, 0, 0, 0}, {51, 0, 255, 0}}, // tint added
        {{0, 0, 0, 1}, 1.0f, true, {255, 51, 0, 0}, {0, 51, 255, 0}},    // the vertices' colour added
        {{0, 0, 0, 1}, 0.5f, false, {140, 13, 13, 0}, {13, 13, 140, 0}}, // alpha blends
    };
    // Other textures of their own colours, drawn first in the same run, so the texture looked at sits on a
    // later unit and the draw goes through the program built for two or four.
    const Pixel otherColours[] = {{10, 200, 30, 0}, {200, 10, 150, 0}, {40, 40, 220, 0}};
    std::vector<std::unique_ptr<Texture>> others;
    for (const Pixel& colour : otherColours)
    {
        others.push_back(SolidTexture("Other" + std::to_string(others.size()), colour));
        ASSERT_NE(others.back(), nullptr);
    }
    // Each case also as a tile clamped to its texel centres, alone and after other textures: each goes
    // through its own build of the program.
    struct Mode
    {
        const char* what;
        bool clamped;
        int othersBefore;
    };
    const Mode modes[] = {{"unclamped", false, 0},
                          {"clamped", true, 0},
                          {"clamped, second of two textures", true, 1},
                          {"clamped, third of three textures", true, 2},
                          {"clamped, fourth of four textures", true, 3}};
    for (const Case& c : cases)
        for (const Mode& mode : modes)
        {
            SCOPED_TRACE(mode.what);
            MeshBuffer* mesh = c.greenVertices ? greenQuad.get() : quad.get();
            Platform::TakeGpuDrawCallCount();
            D3d().BeginFrame();
            for (int i = 0; i < mode.othersBefore; ++i)
            {
                others[static_cast<size_t>(i)]->Bind();
                DrawQuad(mesh, Place(-7, -5.0f + 2.0f * i, 1, 1), Color{0, 0, 0, 1}, 1.0f, D3d().texturedPS);
            }
            texture->Bind();
            if (!mode.clamped)
            {
                DrawQuad(mesh, Place(0, 0, 4, 4), c.tint, c.alpha, D3d().texturedPS);
            }
            else
            {
                D3d().objectConstants.transform = Place(0, 0, 4, 4);
                D3d().objectConstants.tintColor = c.tint;
                D3d().objectConstants.alpha = c.alpha;
                Platform::GpuInstance tile = D3DInterface::InstanceOf(D3d().objectConstants);
                const float centres[4] = {0.25f, 0.25f, 0.75f, 0.75f};
                std::copy(centres, centres + 4, tile.uvClamp);
                D3d().BindPixelShader(D3d().texturedPS);
                D3d().DrawPrepared(tile, mesh->buffer, mesh->count, TopologyTriangleList);
            }
            Capture();
            EXPECT_EQ(Platform::TakeGpuDrawCallCount(), 1u) << "one draw for the whole run";
            // The quad spans 256 pixels from (384, 256); each texel a 128-pixel square.
            EXPECT_TRUE(Near(At(384 + 64, 256 + 64), c.topLeft.r, c.topLeft.g, c.topLeft.b, 3));
            EXPECT_TRUE(Near(At(384 + 64, 256 + 192), c.bottomLeft.r, c.bottomLeft.g, c.bottomLeft.b, 3));
            EXPECT_TRUE(Near(At(384 + 127, 256 + 127), c.topLeft.r, c.topLeft.g, c.topLeft.b, 3));
            // The others are 64-pixel squares from (32, 672) upwards, the vertices' green added.
            for (int i = 0; i < mode.othersBefore; ++i)
            {
                const Pixel o = otherColours[i];
                EXPECT_TRUE(Near(At(64, 704 - 128 * i), o.r, std::min(255, o.g + (c.greenVertices ? 51 : 0)), o.b, 3))
                    << "the other texture on unit " << i;
            }
        }
}

// A run of textured draws longer than one GL draw takes, over more textures than one draw samples: each quad
// shows its own texture, on either side of every part and of every change of the run's textures.
TEST_F(TexturedPixelTest, ALongTexturedRunKeepsEachQuadsTextureAcrossPartsAndTextureChanges)
{
    auto quad = UnitQuad();
    const Pixel colours[] = {
        {200, 20, 20, 0}, {20, 200, 20, 0}, {20, 20, 200, 0}, {180, 180, 20, 0}, {20, 180, 180, 0}};
    std::vector<std::unique_ptr<Texture>> textures;
    for (const Pixel& colour : colours)
    {
        textures.push_back(SolidTexture("Run" + std::to_string(textures.size()), colour));
        ASSERT_NE(textures.back(), nullptr);
    }
    // The first 1,503 quads take the first four textures in turn; from there the last four: the fifth opens
    // a second run of 1,097. Quads of 16 pixels, 64 to a row.
    constexpr int quads = 2600;
    const auto textureOf = [](int i) { return i < 1503 ? i % 4 : 1 + i % 4; };
    struct Case
    {
        const char* what;
        Color tint;
        int addedRed;
    };
    const Case cases[] = {{"texels as they are", Color{0, 0, 0, 1}, 0}, {"a tint added", Color{0.2f, 0, 0, 1}, 51}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Platform::TakeGpuDrawCallCount();
        D3d().BeginFrame();
        for (int i = 0; i < quads; ++i)
        {
            textures[static_cast<size_t>(textureOf(i))]->Bind();
            DrawQuad(quad.get(), Place(-7.875f + 0.25f * (i % 64), 5.875f - 0.25f * (i / 64), 0.25f, 0.25f), c.tint,
                     1.0f, D3d().texturedPS);
        }
        Capture();
        EXPECT_EQ(Platform::TakeGpuDrawCallCount(), 4u) << "two runs, each in two parts";
        int wrong = 0;
        int firstWrong = -1;
        for (int i = 0; i < quads; ++i)
        {
            const Pixel expected = colours[textureOf(i)];
            if (!Near(At(8 + 16 * (i % 64), 8 + 16 * (i / 64)), std::min(255, expected.r + c.addedRed), expected.g,
                      expected.b, 3) &&
                wrong++ == 0)
                firstWrong = i;
        }
        EXPECT_EQ(wrong, 0) << "first wrong quad: " << firstWrong;
    }
}

// The queue holds the texture's GPU name until it goes out; a texture released in between is still what
// its draw shows, not whatever takes its name next.
TEST_F(TexturedPixelTest, ATextureReleasedAfterItsDrawWasQueuedStillDraws)
{
    auto quad = UnitQuad();
    D3d().BeginFrame();
    std::unique_ptr<Texture> released = SolidTexture("Released", Pixel{220, 30, 30, 0});
    ASSERT_NE(released, nullptr);
    released->Bind();
    DrawQuad(quad.get(), Place(0, 0, 4, 4), Color{0, 0, 0, 1}, 1.0f, D3d().texturedPS);
    released.reset();
    std::unique_ptr<Texture> next = SolidTexture("Next", Pixel{30, 30, 220, 0});
    ASSERT_NE(next, nullptr);
    ASSERT_NO_FATAL_FAILURE(Capture()) << "no draw from a deleted texture";
    EXPECT_TRUE(Near(At(512, 384), 220, 30, 30, 3)) << At(512, 384).r << "," << At(512, 384).g << "," << At(512, 384).b;
}

// A draw whose every pixel has alpha 1 skips blending; anything else must still blend, in the same
// frame right after one that skipped it.
TEST_F(TexturedPixelTest, SeeThroughTexelsBlendAfterAnOpaqueDraw)
{
    auto quad = UnitQuad();
    auto firstQuad = UnitQuad(); // another buffer: the first draw goes out on its own
    auto opaque = MakeTexture();
    // 2x2 red: one texel half see-through.
    const unsigned char texels[] = {255, 0, 0, 128, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    stbi_write_png("Assets/Sprites/Half.png", 2, 2, 4, texels, 8);
    std::unique_ptr<Texture> half(D3d().LoadTexture("Assets/Sprites/Half.png"));
    ASSERT_NE(opaque, nullptr);
    ASSERT_NE(half, nullptr);
    EXPECT_TRUE(Platform::IsGpuTextureOpaque(opaque->texture));
    EXPECT_FALSE(Platform::IsGpuTextureOpaque(half->texture));

    D3d().BeginFrame();
    opaque->Bind();
    DrawQuad(firstQuad.get(), Place(-2, 0, 2, 2), Color{0, 0, 0, 1}, 1.0f, D3d().texturedPS); // skips blending
    half->Bind();
    DrawQuad(quad.get(), Place(2, 0, 2, 2), Color{0, 0, 0, 1}, 1.0f, D3d().texturedPS);
    opaque->Bind();
    DrawQuad(quad.get(), Place(-2, -3, 2, 2), Color{0, 0, 0, 1}, 0.5f, D3d().texturedPS);
    Capture();
    // Each quad spans 128 pixels; texels are 64-pixel squares. The first's corner is at (320, 320).
    EXPECT_TRUE(Near(At(320 + 32, 320 + 32), 255, 0, 0, 0)) << "opaque texel drawn as it is";
    EXPECT_TRUE(Near(At(576 + 32, 320 + 32), 141, 13, 13, 3)) << "see-through texel blended over the clear colour";
    EXPECT_TRUE(Near(At(576 + 96, 320 + 32), 255, 0, 0, 0)) << "its opaque neighbour";
    EXPECT_TRUE(Near(At(320 + 32, 512 + 32), 140, 13, 13, 3)) << "object alpha blends an opaque texture";
}

// A flat quad over the whole view goes out in a draw of its own, in its place between textured ones.
TEST_F(TexturedPixelTest, LargeFlatQuadKeepsItsPlaceBetweenTexturedDraws)
{
    auto quad = UnitQuad();
    auto texture = MakeTexture();
    ASSERT_NE(texture, nullptr);
    D3d().BeginFrame();
    texture->Bind();
    DrawQuad(quad.get(), Place(-2, 0, 2, 2), Color{0, 0, 0, 1}, 1.0f, D3d().texturedPS);
    DrawQuad(quad.get(), Place(0, 0, 20, 20), Color{0, 0, 1, 1}, 0.25f, D3d().plainPS);
    DrawQuad(quad.get(), Place(2, 0, 2, 2), Color{0, 0, 0, 1}, 1.0f, D3d().texturedPS);
    Capture();
    // Half blue over the first quad's red texel and over the clear colour; the last quad untouched.
    EXPECT_TRUE(Near(At(320 + 32, 320 + 32), 128, 0, 128, 3)) << "under the flat quad";
    EXPECT_TRUE(Near(At(100, 100), 13, 13, 141, 3)) << "the clear colour under it";
    EXPECT_TRUE(Near(At(576 + 32, 320 + 32), 255, 0, 0, 0)) << "drawn after it";
}

TEST_F(TexturedPixelTest, MotionShaderMovesWhileRunningAndFreezesWhenOff)
{
    auto quad = UnitQuad();
    auto texture = MakeTexture();
    ASSERT_NE(texture, nullptr);
    auto frame = [&] {
        D3d().BeginFrame();
        texture->Bind();
        DrawQuad(quad.get(), Place(0, 0, 4, 4), Color{0, 0, 0, 1}, 1.0f, D3d().motionPS);
        Capture();
        return pixels;
    };
    D3d().shaderMotion = true;
    std::vector<uint8_t> first = frame();
    D3d().Update(0.7f);
    EXPECT_NE(frame(), first);

    D3d().shaderMotion = false;
    std::vector<uint8_t> frozen = frame();
    D3d().Update(0.7f);
    EXPECT_EQ(frame(), frozen);
    D3d().shaderMotion = true;
    EXPECT_EQ(frame(), frozen); // resumes from where it stopped
}

// A run of draws longer than one GL draw takes goes out in parts, in order: the first quad of the run
// shows where nothing covers it, and where all of them overlap the last one drawn is on top.
TEST_F(RenderPixelTest, ALongRunOfDrawsKeepsItsFirstAndItsOrder)
{
    auto quad = UnitQuad();
    D3d().BeginFrame();
    DrawQuad(quad.get(), Place(-3, 0), Color{0, 0, 1, 1}, 1.0f, D3d().plainPS);
    for (int i = 0; i < 2500; ++i)
    {
        const float shade = static_cast<float>(i % 200) / 255.0f;
        DrawQuad(quad.get(), Place(0, 0), Color{1, shade, 0, 1}, 1.0f, D3d().plainPS);
    }
    DrawQuad(quad.get(), Place(0, 0), Color{0, 1, 0, 1}, 1.0f, D3d().plainPS);
    Capture();
    EXPECT_TRUE(Near(At(512 - 192, 384), 0, 0, 255, 0));
    EXPECT_TRUE(Near(At(512, 384), 0, 255, 0, 0));
}

TEST_F(RenderPixelTest, DebugShapesDrawRedOutlines)
{
    D3d().BeginFrame();
    D3d().objectConstants.tintColor = Color{1, 0, 0, 1};
    D3d().objectConstants.alpha = 1.0f;
    graphics->DrawRectangle(Vec2{-3, 0}, Vec2{2, 2}, 0.0f); // pixels 256..384 wide, 320..448 high
    graphics->DrawCircle(Vec2{3, 0}, 1.0f);                // centre (704, 384), radius 64
    Capture();
    auto redNear = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (Near(At(x + dx, y + dy), 255, 0, 0, 3))
                    return true;
        return false;
    };
    EXPECT_TRUE(redNear(320, 320));
    EXPECT_TRUE(redNear(256, 384));
    EXPECT_TRUE(redNear(384, 400));
    EXPECT_TRUE(IsClear(At(320, 384)));
    for (int i = 0; i < 8; ++i)
    {
        const double a = i * 3.141592653589793 / 4.0;
        EXPECT_TRUE(redNear(static_cast<int>(std::lround(704 + 64 * std::cos(a))),
                            static_cast<int>(std::lround(384 - 64 * std::sin(a)))))
            << "angle " << i * 45;
    }
    EXPECT_TRUE(IsClear(At(704, 384)));
}

TEST_F(RenderPixelTest, TextIsCentredScaledAndDrawnOverLaterMeshes)
{
    ASSERT_NE(graphics->defaultFont, nullptr);
    const std::string text = "Hello";
    const Platform::Float2 measured = graphics->defaultFont->MeasureString(text);
    const float u = 64.0f / 50.0f; // pixels a text unit at zoom 1

    Box boxes[2];
    for (int i = 0; i < 2; ++i)
    {
        const float scale = i == 0 ? 1.0f : 2.0f;
        D3d().BeginFrame();
        D3d().DrawText(graphics->defaultFont, text, Vec2{1, 1}, Color{1, 1, 1, 1}, 0.0f, scale);
        Capture();
        boxes[i] = InkBox();
        ASSERT_FALSE(boxes[i].Empty());
        // Ink lies inside the measured box centred on world (1, 1) = pixel (576, 320).
        EXPECT_GE(boxes[i].left, 576 - measured.x * u * scale / 2 - 1);
        EXPECT_LE(boxes[i].right, 576 + measured.x * u * scale / 2 + 1);
        EXPECT_GE(boxes[i].top, 320 - measured.y * u * scale / 2 - 1);
        EXPECT_LE(boxes[i].bottom, 320 + measured.y * u * scale / 2 + 1);
        EXPECT_GT(boxes[i].Width(), measured.x * u * scale * 0.8f);
    }
    EXPECT_NEAR(boxes[1].Width(), 2 * boxes[0].Width(), 3);
    EXPECT_NEAR(boxes[1].CenterX(), boxes[0].CenterX(), 2);

    // Turned a quarter about its centre, in its colour.
    D3d().BeginFrame();
    D3d().DrawText(graphics->defaultFont, text, Vec2{1, 1}, Color{1, 0, 0, 1}, 90.0f, 1.0f);
    Capture();
    Box turned = InkBox();
    EXPECT_NEAR(turned.Width(), boxes[0].Height(), 2);
    EXPECT_NEAR(turned.Height(), boxes[0].Width(), 2);
    EXPECT_NEAR(turned.CenterX(), 576, measured.y * u / 2);
    EXPECT_NEAR(turned.CenterY(), 320, 2);
    int red = 0;
    for (int y = turned.top; y <= turned.bottom; ++y)
        for (int x = turned.left; x <= turned.right; ++x)
            red += Near(At(x, y), 255, 0, 0, 3);
    EXPECT_GT(red, 50);

    // Queued text is drawn at the end of the frame, over a mesh drawn after it was queued.
    auto quad = UnitQuad();
    D3d().BeginFrame();
    D3d().DrawText(graphics->defaultFont, "H", Vec2{0, 0}, Color{1, 1, 1, 1}, 0.0f, 1.0f);
    DrawQuad(quad.get(), Place(0, 0, 2, 2), Color{0, 0, 1, 1}, 1.0f, D3d().plainPS);
    Capture();
    int white = 0;
    for (int y = 320; y < 448; ++y)
        for (int x = 448; x < 576; ++x)
            white += Near(At(x, y), 255, 255, 255, 3);
    EXPECT_GT(white, 50);
}

// A system that checks, while the engine renders, that the frame was opened for it.
class FrameProbe : public BaseSystem
{
public:
    FrameProbe() : BaseSystem("FrameProbe") {}
    void Render() override
    {
        GraphicsSystem* graphics = EngineCore::GetInstance().GetSystem<GraphicsSystem>();
        batchOpenDuringRender = graphics->d3d.spriteBatch->IsOpen();
        graphics->d3d.DrawText(graphics->defaultFont, "frame", Vec2{}, Color{1, 1, 1, 1}, 0.0f, 1.0f);
    }
    bool batchOpenDuringRender = false;
};

TEST_F(RenderPixelTest, EngineRenderOpensTheFrameThenFlushesTextAndPresents)
{
    EngineCore& engine = EngineCore::GetInstance();
    FrameProbe* probe = engine.AddSystem<FrameProbe>();
    engine.Render();
    const bool opened = probe->batchOpenDuringRender;
    engine.systems.erase(std::find(engine.systems.begin(), engine.systems.end(), probe));
    delete probe;
    EXPECT_TRUE(opened);
    EXPECT_FALSE(D3d().spriteBatch->IsOpen());
}

// Reads back what the X server shows, so on an X server of its own: on the shared one another test's window
// may lie over this one.
class PresentedPixelTest : public R37::Testing::GpuFixture
{
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no display: run under xvfb-run";
        std::string error;
        if (!display.Start(false, error))
            GTEST_SKIP() << error;
        GpuFixture::SetUp();
    }
    R37::Testing::PrivateDisplay display; // outlives the window: TearDown closes it first

    // Frames of changing colours: each is on the window (read back from the X server) once the next frame
    // opens and first draws, before that frame's clear could reach it.
    void ExpectEachFrameOnTheWindow()
    {
        const std::string id = Testing::XWindowId(window);
        ASSERT_FALSE(id.empty());
        auto quad = UnitQuad();
        const auto windowCentre = [&](std::vector<uint8_t>& shown) {
            int width = 0;
            int height = 0;
            if (!Testing::GrabXWindow(id, shown, width, height) || width != windowWidth || height != windowHeight)
                return Pixel{-1, -1, -1, -1};
            const size_t i = (static_cast<size_t>(height / 2) * width + width / 2) * 4;
            return Pixel{shown[i], shown[i + 1], shown[i + 2], shown[i + 3]};
        };
        for (Color colour : {Color{1, 0, 0, 1}, Color{0, 0, 1, 1}, Color{0, 1, 0, 1}, Color{1, 0, 0, 1}})
        {
            D3d().BeginFrame();
            DrawQuad(quad.get(), Place(0, 0, 20, 20), colour, 1.0f, D3d().plainPS);
            D3d().EndSpriteBatch();
            D3d().Present();
            D3d().BeginFrame();
            D3d().Flush(); // the next frame's first draw: the last one is swapped before it is cleared
            // The X server shows it once it has taken the image; wait for that, not for a time.
            std::vector<uint8_t> shown;
            Pixel centre{};
            for (int attempt = 0; attempt < 1000; ++attempt)
            {
                centre = windowCentre(shown);
                if (Near(centre, int(255 * colour.r), int(255 * colour.g), int(255 * colour.b)))
                    break;
                SDL_Delay(10);
            }
            EXPECT_TRUE(Near(centre, int(255 * colour.r), int(255 * colour.g), int(255 * colour.b)))
                << centre.r << "," << centre.g << "," << centre.b;
            D3d().EndSpriteBatch();
            D3d().Present();
        }
    }
};

// Without vertical sync a frame is swapped on the presenter's thread while the next update runs: every
// frame still reaches the window, in order, and before the next frame draws anything.
TEST_F(PresentedPixelTest, AFramePresentedWithoutVerticalSyncIsOnTheWindowOnceTheNextOpens)
{
    if (D3d().verticalSync)
        GTEST_SKIP() << "the driver paces presenting itself";
    if (Testing::XWindowId(window).empty())
        GTEST_SKIP() << "not an X11 window";
    EXPECT_TRUE(D3d().presenter.Running()) << "X11 lets a second thread swap the window";
    ExpectEachFrameOnTheWindow();
}

// Where no presenter runs (a window system that refuses a second thread), the frame is swapped on the
// caller's thread when the next one first draws: the same frames, in the same order.
TEST_F(PresentedPixelTest, WithoutThePresenterAFrameIsSwappedWhenTheNextFirstDraws)
{
    if (D3d().verticalSync)
        GTEST_SKIP() << "the driver paces presenting itself";
    if (Testing::XWindowId(window).empty())
        GTEST_SKIP() << "not an X11 window";
    D3d().presenter.Stop();
    ASSERT_FALSE(D3d().presenter.Running());
    ExpectEachFrameOnTheWindow();
}

TEST_F(RenderPixelTest, ResizedWindowKeepsViewportAndCentre)
{
    auto quad = UnitQuad();
    SDL_SetWindowSize(window, 640, 480);
    for (int i = 0; i < 100 && D3d().ClientSize().x != 640.0f; ++i)
    {
        SDL_PumpEvents();
        SDL_Delay(10);
    }
    ASSERT_EQ(D3d().ClientSize().x, 640.0f);
    graphics->camera.Resize();
    D3d().BeginFrame();
    DrawQuad(quad.get(), Place(0, 0), Color{1, 0, 0, 1}, 1.0f, D3d().plainPS);
    Capture();
    ASSERT_EQ(capturedWidth, 640);
    EXPECT_TRUE(IsClear(At(639, 479)));
    Box box = InkBox();
    EXPECT_NEAR(box.CenterX(), 320, 1);
    EXPECT_NEAR(box.CenterY(), 240, 1);
    EXPECT_NEAR(box.Width(), 40, 1); // 640 / 16 units
}

TEST_F(RenderPixelTest, BadLoadsAreLoggedAndRefused)
{
    std::filesystem::create_directories("Assets/Sprites");
    std::ofstream("Assets/Sprites/NotAPng.png") << "this is text";
    LogCapture log(TraceWarning);
    EXPECT_EQ(D3d().CreateMesh(nullptr, 0), nullptr);
    EXPECT_EQ(D3d().LoadTexture("garbageFile"), nullptr);
    EXPECT_EQ(D3d().LoadTexture("Assets/Sprites/NotAPng.png"), nullptr);
    EXPECT_EQ(D3d().LoadFont("garbageFile"), nullptr);
    const std::string text = log.Text();
    EXPECT_NE(text.find("[D3DInterface] Failed to create mesh.\n"), std::string::npos);
    EXPECT_NE(text.find("[D3DInterface] Failed to load texture at path \"garbageFile\".\n"), std::string::npos);
    EXPECT_NE(text.find("[D3DInterface] Failed to load texture at path \"Assets/Sprites/NotAPng.png\".\n"),
              std::string::npos);
    EXPECT_NE(text.find("[D3DInterface] Failed to load font at path \"garbageFile\".\n"), std::string::npos);
}
}

namespace
{
TEST_F(TexturedPixelTest, SpriteSheetTakesItsGridFromTheSidecarOrStaysOneByOne)
{
    ASSERT_NE(MakeTexture(), nullptr); // writes Assets/Sprites/Quad.png
    std::filesystem::copy_file("Assets/Sprites/Quad.png", "Assets/Sprites/Sheet.png");
    std::ofstream("Assets/Sprites/Sheet.json") << R"({"Columns": 4, "Rows": 2})";
    AssetLibrarySystem<const SpriteSource> sprites;
    const SpriteSource* plain = nullptr;
    {
        LogCapture log(TraceWarning);
        plain = sprites.GetAsset("Quad.png");
        EXPECT_NE(log.Text().find("Assets/Sprites/Quad.json"), std::string::npos); // the stream's open failure
    }
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->columns, 1);
    EXPECT_EQ(plain->rows, 1);
    EXPECT_EQ(plain->texture->height, 2);
    const SpriteSource* sheet = sprites.GetAsset("Sheet.png");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->columns, 4);
    EXPECT_EQ(sheet->rows, 2);
    sprites.Exit();
}
}
