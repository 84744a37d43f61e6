// GraphicsSystem: the system that owns rendering. It holds the camera and the GPU back end, makes the
// debug meshes and the default font, follows the window's size, and draws the debug shapes (line,
// rectangle, circle) in whatever tint the caller left in the back end's constants.
// With no window (headless runs, unit tests) it starts without a GPU and draws nothing.
#pragma once

#include <cstdint>

#include "engine/BaseSystem.h"
#include "engine/MathTypes.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/D3DInterface.h"
#include "platform/WindowMessages.h"

namespace R37
{
namespace Platform
{
struct Window;
}

class GraphicsSystem : public BaseSystem
{
public:
    GraphicsSystem();
    ~GraphicsSystem() override;

    void Read(Stream& stream) override; // the camera's keys, then the back end's
    void Initialize() override;
    void Update(float dt) override;
    void Render() override;
    void Exit() override;

    // The window hook: resizes when the window was maximised, restored or resized (not while a size drag
    // is running: then once at its end) and answers true for the size messages; false for every other
    // message and when the window or graphics system is missing.
    static bool ResizeHook(Platform::Window* window, uint32_t message, Platform::WParam wParam,
                           Platform::LParam lParam);

    // The running graphics system with the debug colour (opaque red) set for the shapes below, or null
    // when there is none (headless tests, shutdown).
    static GraphicsSystem* ForDebugDrawing();
    void DrawLine(Vec2 from, Vec2 to);
    void DrawRectangle(Vec2 center, Vec2 size, float rotation); // degrees, clockwise
    void DrawCircle(Vec2 center, float radius);

    Camera camera;
    D3DInterface d3d;
    MeshBuffer* lineMesh = nullptr;      // owned: (0, 0) to (1, 0)
    MeshBuffer* circleMesh = nullptr;    // owned: 360 segments of the unit circle
    SpriteFont* defaultFont = nullptr;   // owned; null when it failed to load

    static constexpr const char* defaultFontPath = "Assets/Fonts/Default.spritefont";
};
}
