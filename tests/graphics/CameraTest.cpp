// The camera's matrix against the closed form worked out by hand, and the debug shapes' transforms as
// the back end records them (no GPU needed).
#include <cmath>

#include <gtest/gtest.h>

#include "engine/Stream.h"
#include "engine/graphics/GraphicsSystem.h"
#include "tests/support/LogCapture.h"

using namespace R37;
using R37::Testing::LogCapture;

namespace
{
// Each case sets the camera's fields, builds the matrix from a position and an angle, and compares
// every entry with a matrix computed here. For the first case s = 0·(768/9) + 1·(1024/16) = 64, so
// sx = 2·64/1024 = 0.125 and sy = 2·64/768 ≈ 0.1667.
TEST(CameraTest, BuildViewProjectionMatchesTheClosedForm)
{
    struct Case
    {
        Vec2 position;
        float degrees;
        float zoom;
        bool useUnitSize;
        Vec2 unitSize;
        float bias;
        Vec2 window;
    };
    // No window here is wider than its unit size's aspect, so the blended scale below applies;
    // wider windows fit the height and are covered by the next test. The blended case gives
    // (600/9)·0.5 + (800/16)·0.5 ≈ 58.33.
    const Case cases[] = {
        {{0, 0}, 0, 1, true, {16, 9}, 1, {1024, 768}},    // s = 64
        {{3, -2}, 90, 2, true, {16, 9}, 1, {1024, 768}},  // rotation and zoom
        {{1, 2}, 30, 1, true, {16, 12}, 0, {1024, 768}},  // bias 0: the height fits, s = 64
        {{5, 5}, 0, 1, true, {16, 9}, 0.5f, {800, 600}},  // blended
        {{7, 1}, 45, 1.5f, false, {16, 9}, 1, {1024, 768}}, // one unit a pixel
    };
    for (const Case& c : cases)
    {
        Camera camera;
        camera.zoom = c.zoom;
        camera.useUnitSize = c.useUnitSize;
        camera.unitSize = c.unitSize;
        camera.scaleBias = c.bias;
        camera.windowSize = c.window;
        // Degrees to radians (π/180), since the matrix takes its angle in radians.
        const float a = c.degrees * 0.017453292f;
        const Matrix4 m = camera.BuildViewProjection(c.position, a);

        // The height fit is weighted by 1 − bias and the width fit by bias, so bias 1 is the pure
        // width fit and bias 0 the pure height fit.
        const float fitted = (c.window.y / c.unitSize.y) * (1 - c.bias) + (c.window.x / c.unitSize.x) * c.bias;
        const float s = c.useUnitSize ? fitted : 1.0f;
        // Twice the zoomed scale over the window size maps a span in pixels onto clip space, which
        // is 2 wide.
        const float sx = 2 * c.zoom * s / c.window.x;
        const float sy = 2 * c.zoom * s / c.window.y;
        const float cs = std::cos(a), sn = std::sin(a);
        const float px = c.position.x, py = c.position.y;
        // Rows 0 and 1 rotate by the angle, scale by sx and sy, and move the camera position to
        // the origin by subtracting the rotated position. Row 2 is the same depth mapping for
        // every case, and row 3 keeps w at 1.
        const float expected[4][4] = {
            {sx * cs, -sx * sn, 0, -sx * (cs * px - sn * py)},
            {sy * sn, sy * cs, 0, -sy * (sn * px + cs * py)},
            {0, 0, 1.0f / 999, 9.0f / 999},
            {0, 0, 0, 1},
        };
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_NEAR(m.m[i][j], expected[i][j], 1e-5f) << "row " << i << " column " << j;
        // The untransposed product is what the camera keeps.
        EXPECT_EQ(camera.viewProjection.Transposed().m[0][3], m.m[0][3]);
    }
}

// With a 16×9 unit size, a window counts as wider when width over height exceeds 16/9, and then
// the 9-unit height fit wins whatever the bias. At 1260×540 the width fit would be 78.75 but 540/9
// = 60. At 1024×768 with bias 0.5 the blend gives (768/9 + 1024/16)/2 ≈ 74.67. At 1280×720 both
// fits give 80.
TEST(CameraTest, AWindowWiderThanTheUnitSizeFitsTheUnitHeight)
{
    struct Case
    {
        Vec2 window;
        float bias;
        float scale;
    } cases[] = {
        {{1024, 768}, 1, 64},      // 4:3: the blend, as ever
        {{1280, 720}, 1, 80},      // 16:9: the width and the height fit alike
        {{1280, 800}, 1, 80},      // 16:10: the width
        {{600, 900}, 1, 37.5f},    // portrait: the width
        {{600, 900}, 0, 100},      // and with bias 0 the height, whatever the width
        {{1024, 768}, 0.5f, 74.6666667f},
        {{1260, 540}, 1, 60},      // 21:9: the height, not the width's 78.75
        {{2560, 1080}, 0.5f, 120}, // a wide display, whatever the bias
        {{1260, 540}, 0, 60},
    };
    for (const Case& c : cases)
    {
        Camera camera;
        camera.unitSize = Vec2{16, 9};
        camera.scaleBias = c.bias;
        camera.windowSize = c.window;
        EXPECT_FLOAT_EQ(camera.UnitScale(), c.scale) << c.window.x << "x" << c.window.y << " bias " << c.bias;
    }
}

// Only Unit Size and Shader Motion are in the stream, so useUnitSize and scaleBias must keep their
// constructed values, true and 1, while the two keys present are applied.
TEST(CameraTest, ReadKeepsDefaultsForAbsentKeys)
{
    Stream stream;
    stream.Write("Unit Size", Vec2{16, 9});
    stream.Write("Shader Motion", false);
    GraphicsSystem graphics;
    graphics.Read(stream);
    EXPECT_TRUE(graphics.camera.useUnitSize);
    EXPECT_EQ(graphics.camera.unitSize.x, 16.0f);
    EXPECT_EQ(graphics.camera.scaleBias, 1.0f);
    EXPECT_FALSE(graphics.d3d.shaderMotion);
}

// A graphics system without a window: no GPU, but the camera and the shapes still do their arithmetic.
class HeadlessGraphicsTest : public testing::Test
{
protected:
    // Initialize runs without a window, and its errors go to the capture so they don't show.
    void SetUp() override
    {
        LogCapture quiet(TraceError);
        graphics.Initialize();
        // Recording keeps each draw's topology, vertex count and constants, so the tests can read
        // the transforms back.
        graphics.d3d.recordDraws = true;
    }
    void TearDown() override { graphics.Exit(); }

    // Where a recorded line transform puts the unit line's ends.
    static Vec2 Apply(const Matrix4& t, float x) { return Vec2{t.m[0][0] * x + t.m[0][3], t.m[1][0] * x + t.m[1][3]}; }

    GraphicsSystem graphics;
};

// Centre (10, 20), size (2, 4), turned 90 degrees: the corner (+1, +2) turns clockwise to (+2,
// −1), giving (12, 19). The four edges come as four two-vertex line draws, and edge i runs from
// corner i to corner i + 1.
TEST_F(HeadlessGraphicsTest, RectangleTurnsClockwiseAboutItsCentre)
{
    graphics.DrawRectangle(Vec2{10, 20}, Vec2{2, 4}, 90.0f);
    const auto& draws = graphics.d3d.recordedDraws;
    ASSERT_EQ(draws.size(), 4u);
    const Vec2 corners[4] = {{12, 19}, {8, 19}, {8, 21}, {12, 21}};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(draws[i].topology, TopologyLineList);
        EXPECT_EQ(draws[i].count, 2u);
        const Vec2 from = Apply(draws[i].constants.transform, 0.0f);
        const Vec2 to = Apply(draws[i].constants.transform, 1.0f);
        EXPECT_NEAR(from.x, corners[i].x, 1e-4f);
        EXPECT_NEAR(from.y, corners[i].y, 1e-4f);
        EXPECT_NEAR(to.x, corners[(i + 1) % 4].x, 1e-4f);
        EXPECT_NEAR(to.y, corners[(i + 1) % 4].y, 1e-4f);
    }
}

// A line whose two ends coincide must still give finite entries, with its far end on the shared
// point. The circle is one draw of 720 vertices, with its radius in the x scale and its centre's y
// in the translation.
TEST_F(HeadlessGraphicsTest, ZeroLengthLineAndCircleGiveFiniteTransforms)
{
    graphics.DrawLine(Vec2{3, 4}, Vec2{3, 4});
    graphics.DrawCircle(Vec2{1, 2}, 5.0f);
    const auto& draws = graphics.d3d.recordedDraws;
    ASSERT_EQ(draws.size(), 2u);
    for (const auto& row : draws[0].constants.transform.m)
        for (float value : row)
            EXPECT_TRUE(std::isfinite(value));
    EXPECT_EQ(Apply(draws[0].constants.transform, 1.0f).x, 3.0f);
    EXPECT_EQ(draws[1].count, 720u);
    EXPECT_EQ(draws[1].constants.transform.m[0][0], 5.0f);
    EXPECT_EQ(draws[1].constants.transform.m[1][3], 2.0f);
}

// The 42 sentinel shows that without a usable window neither UpdateMatrix nor Resize writes the
// shader constants, even after the zoom has changed.
TEST_F(HeadlessGraphicsTest, MinimisedOrMissingWindowLeavesTheMatrixAlone)
{
    Matrix4& wvp = graphics.d3d.objectConstants.worldViewProjection;
    wvp.m[0][0] = 42.0f;
    graphics.camera.zoom = 3.0f;
    graphics.camera.UpdateMatrix();
    graphics.camera.Resize();
    EXPECT_EQ(wvp.m[0][0], 42.0f);
}

// The timer adds dt only while shaderMotion is on: 0.5, then held at 0.5 while off, then 0.75,
// resuming from the held value rather than restarting.
TEST_F(HeadlessGraphicsTest, MotionTimerRunsOnlyWhileOnAndFreezesInPlace)
{
    D3DInterface& d3d = graphics.d3d;
    d3d.Update(0.5f);
    EXPECT_FLOAT_EQ(d3d.motionConstants.timer, 0.5f);
    d3d.shaderMotion = false;
    d3d.Update(0.25f);
    EXPECT_FLOAT_EQ(d3d.motionConstants.timer, 0.5f);
    d3d.shaderMotion = true;
    d3d.Update(0.25f);
    EXPECT_FLOAT_EQ(d3d.motionConstants.timer, 0.75f);
}

// With no device each frame call returns without drawing, and CreateMesh returns null after
// logging a warning that the capture catches.
TEST_F(HeadlessGraphicsTest, FrameWithoutGpuDrawsNothingAndDoesNotFail)
{
    LogCapture log(TraceWarning);
    D3DInterface& d3d = graphics.d3d;
    d3d.BeginFrame();
    d3d.DrawText(nullptr, "text", Vec2{}, Color{1, 1, 1, 1}, 0.0f, 1.0f);
    d3d.EndSpriteBatch();
    d3d.Present();
    EXPECT_EQ(d3d.CreateMesh(nullptr, 0), nullptr);
    EXPECT_NE(log.Text().find("[D3DInterface] Failed to create mesh.\n"), std::string::npos);
}

// Values are truncated toward zero, NaN becomes 0, and anything beyond the int32 range, infinities
// included, is clamped to that range's ends.
TEST(MatrixTest, SaturateToIntNeverOverflows)
{
    struct Case
    {
        float value;
        int32_t expected;
    };
    const Case cases[] = {{1.9f, 1},
                          {-1.9f, -1},
                          {NAN, 0},
                          {INFINITY, INT32_MAX},
                          {-INFINITY, INT32_MIN},
                          {3e9f, INT32_MAX},
                          {-3e9f, INT32_MIN}};
    for (const Case& c : cases)
        EXPECT_EQ(SaturateToInt(c.value), c.expected) << c.value;
}
}
