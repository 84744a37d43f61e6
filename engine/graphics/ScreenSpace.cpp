#include "engine/graphics/ScreenSpace.h"

#include <cmath>

#include "engine/Transform.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/GraphicsSystem.h"

namespace R37
{
namespace
{
constexpr float degreesToRadians = 0.017453292f;
constexpr float textUnitsPerWorldUnit = 50.0f;

// Turns clockwise by the angle: undoes the camera's counter-clockwise turn.
Vec2 TurnClockwise(Vec2 v, float degrees)
{
    const float c = std::cos(degrees * degreesToRadians);
    const float s = std::sin(degrees * degreesToRadians);
    return Vec2{v.x * c + v.y * s, -v.x * s + v.y * c};
}
}

ScreenSpace ScreenSpace::Of(GraphicsSystem& graphics)
{
    ScreenSpace screen;
    screen.recorded = graphics.camera.windowSize;
    screen.client = graphics.d3d.ClientSize();
    if (screen.client.x <= 0.0f || screen.client.y <= 0.0f)
        screen.client = screen.recorded;
    screen.unitScale = graphics.camera.UnitScale();
    screen.uiScale = screen.unitScale / textUnitsPerWorldUnit;
    screen.zoom = graphics.camera.zoom;
    return screen;
}

bool ScreenSpace::IsUsable() const
{
    return client.x > 0.0f && client.y > 0.0f && recorded.x > 0.0f && recorded.y > 0.0f && unitScale != 0.0f &&
           std::isfinite(unitScale) && zoom != 0.0f && std::isfinite(zoom);
}

Vec2 ScreenSpace::Place(const Transform& transform, Vec2 shift) const
{
    // The anchor point and the ancestors' screen offset stay put; what is measured from them grows.
    const XAnchor xAnchor = transform.GetXAnchor();
    const YAnchor yAnchor = transform.GetYAnchor();
    const Vec2 anchor{xAnchor == XAnchorLeft ? -client.x / 2.0f : xAnchor == XAnchorRight ? client.x / 2.0f : 0.0f,
                      yAnchor == YAnchorTop ? client.y / 2.0f : yAnchor == YAnchorBottom ? -client.y / 2.0f : 0.0f};
    Vec2 offset;
    transform.GetScreenOffset(offset);
    offset = Vec2{offset.x * client.x, offset.y * client.y};

    // A screen-based axis comes back as a fraction of the window, any other in pixels from its centre.
    const Vec2 world = transform.GetWorldTranslation(transform.xScreenBased, transform.yScreenBased, client);
    const Vec2 placed{transform.xScreenBased ? world.x * client.x : world.x,
                      transform.yScreenBased ? world.y * client.y : world.y};
    return Vec2{anchor.x + offset.x + (placed.x + shift.x - anchor.x - offset.x) * uiScale,
                anchor.y + offset.y + (placed.y + shift.y - anchor.y - offset.y) * uiScale};
}

Affine2 ScreenSpace::PixelToWorld(const Camera& camera) const
{
    // The camera's matrix: pixels = (client / recorded) * zoom * scale * turn(position to point). Built
    // from the camera's values rather than by differences, which lose the fraction far from the origin.
    const float scale = (camera.useUnitSize ? unitScale : 1.0f) * camera.zoom;
    const float c = std::cos(camera.rotation * degreesToRadians) / scale;
    const float s = std::sin(camera.rotation * degreesToRadians) / scale;
    const Affine2 unstretch{recorded.x / client.x, 0.0f, 0.0f, recorded.y / client.y, 0.0f, 0.0f};
    const Affine2 unturn{c, s, -s, c, camera.position.x, camera.position.y};
    return unstretch.Then(unturn);
}

Vec2 ScreenSpace::PixelToTextWorld(const Camera& camera, Vec2 pixel) const
{
    // The text transform: pixels = turn(zoom * unit scale * (client / recorded) * (position to point)).
    const float scale = unitScale * camera.zoom;
    const Vec2 turned = TurnClockwise(pixel, camera.rotation);
    return Vec2{camera.position.x + turned.x * recorded.x / client.x / scale,
                camera.position.y + turned.y * recorded.y / client.y / scale};
}
}
