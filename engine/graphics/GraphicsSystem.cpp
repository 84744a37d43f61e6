/*
 * Runs the camera and then the GPU back end for reading, updating and rendering. Once a window
 * exists, it builds the line and circle debug meshes and the default font, and Exit frees them
 * before the back end shuts down. The static window hook and the debug shapes find the running
 * system through the engine. Each shape writes the back end's transform constant, uploads it,
 * binds the plain shader and draws a line list in the tint the caller left.
 */
#include "engine/graphics/GraphicsSystem.h"

#include <cmath>
#include <vector>

#include "engine/EngineCore.h"
#include "engine/PlatformSystem.h"
#include "engine/Stream.h"
#include "engine/TraceSystem.h"

namespace R37
{
namespace
{
// Pi over 180, used by DrawRectangle to turn its degrees into radians.
constexpr float degreesToRadians = 0.017453292f;
constexpr Color meshColor{0.0f, 0.0f, 0.0f, 1.0f};
}

GraphicsSystem::GraphicsSystem() : BaseSystem("GraphicsSystem") {}

GraphicsSystem::~GraphicsSystem()
{
    delete defaultFont;
}

void GraphicsSystem::Read(Stream& stream)
{
    camera.Read(stream);
    d3d.Read(stream);
}

void GraphicsSystem::Initialize()
{
    // Without a window system the window stays as set (a test harness, or none: headless).
    if (PlatformSystem* platform = EngineCore::GetInstance().GetSystem<PlatformSystem>())
    {
        // Added whenever the platform system exists, even before a window is known; the hook
        // itself finds the systems on each message.
        platform->messageHooks.push_back(&GraphicsSystem::ResizeHook);
        if (SDL_Window* window = platform->SdlWindow())
            d3d.device.window = window;
    }
    // Owners are set before either part initializes.
    camera.owner = this;
    d3d.owner = this;
    camera.Initialize();
    if (!d3d.device.window)
    {
        // Only headless runs get here: the window system stops the program when it has no window.
        Trace(2) << "[GraphicsSystem] No window; nothing will be drawn.\n";
        return;
    }
    d3d.Initialize();

    // Two points from (0, 0) to (1, 0), so DrawLine can stretch x to any length and turn it.
    lineMesh = CreateMeshBuffer({Vertex{{0.0f, 0.0f}, meshColor, {}}, Vertex{{1.0f, 0.0f}, meshColor, {}}});
    std::vector<Vertex> circle;
    // 720 vertices: the 360 one-degree segments each carry both endpoints, as a line list needs,
    // so neighbouring segments repeat a point.
    circle.reserve(720);
    for (int i = 0; i < 360; ++i)
    {
        const double a0 = i * 3.141592653589793 / 180.0;
        const double a1 = (i + 1) * 3.141592653589793 / 180.0;
        circle.push_back(Vertex{{float(std::cos(a0)), float(std::sin(a0))}, meshColor, {}});
        circle.push_back(Vertex{{float(std::cos(a1)), float(std::sin(a1))}, meshColor, {}});
    }
    circleMesh = CreateMeshBuffer(circle);
    // Loaded only with a window; headless runs keep a null font.
    defaultFont = d3d.LoadFont(defaultFontPath);
}

void GraphicsSystem::Update(float dt)
{
    camera.Update(dt);
    d3d.Update(dt);
}

void GraphicsSystem::Render()
{
    camera.Render();
    d3d.Render();
}

void GraphicsSystem::Exit()
{
    delete circleMesh;
    circleMesh = nullptr;
    delete lineMesh;
    lineMesh = nullptr;
    // The font's atlas must go while the context still exists.
    delete defaultFont;
    // Nulled so the destructor's later delete of the font does nothing after Exit.
    defaultFont = nullptr;
    d3d.Exit();
    camera.Exit();
}

bool GraphicsSystem::ResizeHook(Platform::Window*, uint32_t message, Platform::WParam wParam, Platform::LParam)
{
    EngineCore& engine = EngineCore::GetInstance();
    // The hook is static, so both systems are looked up on every message; either may already be
    // gone during shutdown.
    PlatformSystem* platform = engine.GetSystem<PlatformSystem>();
    GraphicsSystem* graphics = engine.GetSystem<GraphicsSystem>();
    if (!platform || !graphics)
        return false;
    if (message == Platform::Message::Size)
    {
        // A minimised window keeps its last size.
        if (wParam == Platform::SizeMaximized || (wParam == Platform::SizeRestored && !platform->isResizing))
            graphics->camera.Resize();
        return true;
    }
    if (message == Platform::Message::ExitSizeMove)
    {
        // The end of a drag resizes only when the platform recorded a resize in progress.
        if (platform->isResizing)
            graphics->camera.Resize();
        return true;
    }
    return false;
}

GraphicsSystem* GraphicsSystem::ForDebugDrawing()
{
    GraphicsSystem* graphics = EngineCore::GetInstance().GetSystem<GraphicsSystem>();
    if (graphics)
        graphics->d3d.objectConstants.tintColor = Color{1.0f, 0.0f, 0.0f, 1.0f};
    return graphics;
}

void GraphicsSystem::DrawLine(Vec2 from, Vec2 to)
{
    // Example: from (1, 1) to (1, 3) gives length 2 and angle 90 degrees, so c is 0 and s is 1.
    // The unit end (1, 0) becomes x = 0·1 − 1·0 + 1 = 1 and y = 2·1 + 0 + 1 = 3, which is the
    // target.
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    const float angle = std::atan2(dy, dx);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // The unit line's x stretched to the length, turned to the direction, moved to from.
    Matrix4& t = d3d.objectConstants.transform;
    t = Matrix4::Identity();
    t.m[0][0] = c * length;
    t.m[0][1] = -s;
    t.m[0][3] = from.x;
    t.m[1][0] = s * length;
    t.m[1][1] = c;
    t.m[1][3] = from.y;
    d3d.UpdateConstantBuffers();
    d3d.BindPixelShader(d3d.plainPS);
    d3d.SetTopology(TopologyLineList);
    d3d.DrawMesh(lineMesh ? lineMesh->buffer : 0, 2);
}

void GraphicsSystem::DrawRectangle(Vec2 center, Vec2 size, float rotation)
{
    // Example: size (2, 2) at 90 degrees turns corner (1, 1) into (1·0 + 1·1, −1·1 + 1·0) = (1,
    // −1), a clockwise quarter turn.
    const float a = rotation * degreesToRadians;
    const float c = std::cos(a);
    const float s = std::sin(a);
    const Vec2 unitCorners[4] = {{0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}, {-0.5f, 0.5f}};
    Vec2 corners[4];
    for (int i = 0; i < 4; ++i)
    {
        const float x = unitCorners[i].x * size.x;
        const float y = unitCorners[i].y * size.y;
        corners[i] = Vec2{x * c + y * s + center.x, -x * s + y * c + center.y}; // clockwise
    }
    for (int i = 0; i < 4; ++i)
        DrawLine(corners[i], corners[(i + 1) % 4]);
}

void GraphicsSystem::DrawCircle(Vec2 center, float radius)
{
    Matrix4& t = d3d.objectConstants.transform;
    t = Matrix4::Identity();
    // The radius scales both axes of the unit circle, with no rotation, and then the circle is
    // moved to the centre.
    t.m[0][0] = radius;
    t.m[0][3] = center.x;
    t.m[1][1] = radius;
    t.m[1][3] = center.y;
    d3d.UpdateConstantBuffers();
    d3d.BindPixelShader(d3d.plainPS);
    d3d.SetTopology(TopologyLineList);
    // 720 matches the vertex count built in Initialize.
    d3d.DrawMesh(circleMesh ? circleMesh->buffer : 0, 720);
}
}
