#include "engine/graphics/UISprite.h"

#include <cmath>

#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/TraceSystem.h"
#include "engine/Transform.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/graphics/ScreenSpace.h"

namespace R37
{
namespace
{
constexpr float degreesToRadians = 0.017453292f;
}

UISprite::UISprite()
{
    name = "UISprite";
}

UISprite::~UISprite() = default;

Matrix4 UISprite::ScreenTransform(const Transform& transform, const Camera& camera, const ScreenSpace& screen) const
{
    // Mesh point to window pixel: the quad sized in interface units, flipped, turned clockwise by the
    // world rotation with the position offset (world units at the current zoom), then placed.
    const Vec2 size = QuadSize();
    const Vec2 k = transform.GetWorldScale();
    const float u = screen.uiScale;
    const float rho = transform.GetWorldRotation() * degreesToRadians;
    const float c = std::cos(rho);
    const float s = std::sin(rho);
    const float offsetScale = screen.unitScale * camera.zoom;
    const Vec2 offset{positionOffset.x * offsetScale, positionOffset.y * offsetScale};
    const Vec2 placed = screen.Place(transform, Vec2{});
    const Affine2 sized{static_cast<float>(flipX) * size.x * k.x * u, 0.0f, 0.0f,
                        static_cast<float>(flipY) * size.y * k.y * u, offset.x, offset.y};
    const Affine2 turned{c, s, -s, c, placed.x, placed.y};
    const Affine2 toPixel = sized.Then(turned);

    // Pixel to world: the camera's mapping undone, so its matrix brings the quad back to those pixels.
    const Affine2 placement = toPixel.Then(screen.PixelToWorld(camera));

    Matrix4 matrix;
    matrix.m[0][0] = placement.a;
    matrix.m[0][1] = placement.b;
    matrix.m[0][3] = placement.tx;
    matrix.m[1][0] = placement.c;
    matrix.m[1][1] = placement.d;
    matrix.m[1][3] = placement.ty;
    return matrix;
}

void UISprite::Render()
{
    Object* object = GetOwner();
    Transform* transform = object ? object->GetComponent<Transform>() : nullptr;
    if (!transform)
    {
        Trace(2) << "Object \"" << OwnerName() << "\" is missing a Transform for UISprite.\n";
        enabled = false;
        return;
    }
    if (!mesh)
    {
        Trace(2) << "Object \"" << OwnerName() << "\"'s UISprite is missing a Mesh.\n";
        enabled = false;
        return;
    }
    GraphicsSystem* graphics = EngineCore::GetInstance().GetSystem<GraphicsSystem>();
    if (!graphics)
        return;
    const ScreenSpace screen = ScreenSpace::Of(*graphics);
    // A minimised window or a zoom of 0 has nowhere to put the sprite.
    if (!screen.IsUsable())
        return;
    DrawWith(ScreenTransform(*transform, graphics->camera, screen));
}
}
