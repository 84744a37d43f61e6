#include "engine/graphics/Camera.h"

#include <algorithm>

#include "engine/Stream.h"
#include "engine/graphics/GraphicsSystem.h"

namespace R37
{
namespace
{
constexpr float degreesToRadians = 0.017453292f;

GraphicsSystem* OwningGraphics(EngineBaseClass* owner)
{
    return dynamic_cast<GraphicsSystem*>(owner);
}
}

Camera::Camera() : EngineBaseClass("Camera") {}

void Camera::Read(Stream& stream)
{
    stream.Read("Use Unit Size", useUnitSize);
    stream.Read("Unit Size", unitSize);
    stream.Read("XY Scale Bias", scaleBias);
}

void Camera::Initialize()
{
    windowSize = ClientSize();
}

float Camera::UnitScale() const
{
    // A window wider than the unit size's shape would cut the unit height at the top and bottom, and with
    // it whatever is laid out within the unit size: there the unit height fits the window, whatever the bias.
    const float fitHeight = windowSize.y / unitSize.y;
    const float blended = fitHeight * (1.0f - scaleBias) + (windowSize.x / unitSize.x) * scaleBias;
    return std::min(blended, fitHeight);
}

Matrix4 Camera::BuildViewProjection(Vec2 atPosition, float angleRadians)
{
    const float eye[3] = {atPosition.x, atPosition.y, z};
    const float focus[3] = {atPosition.x, atPosition.y, 0.0f};
    const float up[3] = {0.0f, 1.0f, 0.0f};
    const Matrix4 view = Matrix4::LookAtLH(eye, focus, up);
    const Matrix4 turn = Matrix4::RotationZ(angleRadians);
    const float s = UnitScale();
    const Matrix4 scaling = useUnitSize ? Matrix4::Scaling(s, s, 1.0f) : Matrix4::Identity();
    const Matrix4 projection = Matrix4::OrthographicLH(windowSize.x / zoom, windowSize.y / zoom, 1.0f, 1000.0f);
    viewProjection = view * turn * scaling * projection;
    return viewProjection.Transposed();
}

void Camera::UpdateMatrix()
{
    windowSize = ClientSize();
    if (windowSize.x == 0.0f || windowSize.y == 0.0f)
        return;
    if (GraphicsSystem* graphics = OwningGraphics(owner))
        graphics->d3d.objectConstants.worldViewProjection = BuildViewProjection(position, rotation * degreesToRadians);
}

void Camera::Resize()
{
    windowSize = ClientSize();
    if (windowSize.x == 0.0f || windowSize.y == 0.0f)
        return;
    // The window's back buffer follows the window by itself: only the viewport and the matrix remain.
    if (GraphicsSystem* graphics = OwningGraphics(owner))
    {
        graphics->d3d.CreateRenderTarget();
        graphics->d3d.SetViewport();
    }
    UpdateMatrix();
}

Vec2 Camera::ClientSize() const
{
    GraphicsSystem* graphics = OwningGraphics(owner);
    return graphics ? graphics->d3d.ClientSize() : Vec2{};
}
}
