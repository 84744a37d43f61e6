/*
 * Saves and edits three speeds. Update scales each speed by dt and steps the single camera held by
 * the graphics system, first position, then rotation, then zoom. The camera's matrix is rebuilt
 * after each change, so the object this behavior sits on plays no part.
 */
#include "editor/DemoCamera.h"

#include "engine/EngineCore.h"
#include "engine/InputSystem.h"
#include "engine/Stream.h"
#include "engine/graphics/GraphicsSystem.h"
#include "gameplay/InspectorFields.h"

namespace R37
{
DemoCamera::DemoCamera() : BaseBehavior("DemoCamera") {}

DemoCamera::~DemoCamera() = default;

BaseComponent* DemoCamera::Clone() const
{
    return new DemoCamera(*this);
}

void DemoCamera::Read(Stream& stream)
{
    stream.Read("Move Speed", moveSpeed);
    stream.Read("Rotation Speed", rotationSpeed);
    stream.Read("Zoom Speed", zoomSpeed);
}

void DemoCamera::Write(Stream& stream)
{
    stream.Write("Move Speed", moveSpeed);
    stream.Write("Rotation Speed", rotationSpeed);
    stream.Write("Zoom Speed", zoomSpeed);
}

void DemoCamera::Update(float dt)
{
    EngineCore& engine = EngineCore::GetInstance();
    InputSystem* input = engine.GetSystem<InputSystem>();
    GraphicsSystem* graphics = engine.GetSystem<GraphicsSystem>();
    if (!input || !graphics)
        return;
    Camera& camera = graphics->camera;

    // Position is summed into a copy so opposite keys cancel: with W and S both down, dt 0.016 and
    // moveSpeed 10, y gains 0.16 and loses 0.16.
    Vec2 position = camera.position;
    if (input->IsKeyDown('W'))
        position.y += dt * moveSpeed;
    if (input->IsKeyDown('A'))
        position.x -= dt * moveSpeed;
    if (input->IsKeyDown('S'))
        position.y -= dt * moveSpeed;
    if (input->IsKeyDown('D'))
        position.x += dt * moveSpeed;
    camera.position = position;
    // The matrix is rebuilt every call, even when no movement key is down.
    camera.UpdateMatrix();

    if (input->IsKeyDown('Q'))
    {
        // Example: at the default 90 per second and dt 0.5, Q adds 45 to the rotation; Q and E
        // held together cancel.
        camera.rotation += dt * rotationSpeed;
        camera.UpdateMatrix();
    }
    if (input->IsKeyDown('E'))
    {
        camera.rotation -= dt * rotationSpeed;
        camera.UpdateMatrix();
    }
    if (input->IsKeyDown('Z'))
    {
        // Zoom steps linearly and is not scaled by its current value: zoomSpeed 1 and dt 0.25 add
        // 0.25 whether zoom is 0.5 or 4.
        camera.zoom += dt * zoomSpeed;
        camera.UpdateMatrix();
    }
    if (input->IsKeyDown('X'))
    {
        camera.zoom -= dt * zoomSpeed;
        camera.UpdateMatrix();
    }
}

void DemoCamera::DrawImGui()
{
    InspectorFloatField("Move Speed", moveSpeed);
    InspectorFloatField("Rotation Speed", rotationSpeed);
    InspectorFloatField("Zoom Speed", zoomSpeed);
}
}
