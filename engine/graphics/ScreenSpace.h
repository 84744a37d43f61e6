// ScreenSpace: where interface elements land on the window. They ignore the camera: a placement is worked
// out in window pixels from the transform's anchors, screen-based axes and screen offset, grown with the
// window through the UI scale (50 interface units a world unit at zoom 1), then mapped back through the
// camera so that its matrix (or the text transform) brings it to those pixels whatever the camera does.
// Shared by UISprite and UIText.
#pragma once

#include "engine/MathTypes.h"

namespace R37
{
class Camera;
class GraphicsSystem;
class Transform;

// A 2D affine map: (x, y) -> (a x + b y + tx, c x + d y + ty).
struct Affine2
{
    float a = 1.0f, b = 0.0f;
    float c = 0.0f, d = 1.0f;
    float tx = 0.0f, ty = 0.0f;

    Vec2 Apply(Vec2 p) const { return Vec2{a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
    // This map followed by next.
    Affine2 Then(const Affine2& next) const
    {
        return Affine2{next.a * a + next.b * c, next.a * b + next.b * d,
                       next.c * a + next.d * c, next.c * b + next.d * d,
                       next.a * tx + next.b * ty + next.tx, next.c * tx + next.d * ty + next.ty};
    }
};

// The window as the interface sees it this frame.
struct ScreenSpace
{
    Vec2 client;            // the window's drawable size now, pixels
    Vec2 recorded;          // the size the camera last built its matrix for; normally equal to client
    float unitScale = 0.0f; // pixels a world unit at zoom 1, whatever "Use Unit Size" says
    float uiScale = 0.0f;   // pixels an interface unit: unitScale / 50
    float zoom = 1.0f;      // the camera's

    // Without a window (headless runs) the camera's recorded size stands for the client size.
    static ScreenSpace Of(GraphicsSystem& graphics);
    // False while any size, scale or the zoom is 0: nothing can be placed on a window without one.
    bool IsUsable() const;

    // The transform's placement in window pixels from the centre, y up. shift is in interface units and is
    // scaled with the part measured from the anchor (text alignment uses it).
    Vec2 Place(const Transform& transform, Vec2 shift) const;
    // Window pixels (from the centre, y up) to the world points the camera's matrix draws there.
    Affine2 PixelToWorld(const Camera& camera) const;
    // The world point whose text the sprite batch draws at a window pixel (from the centre, y up).
    Vec2 PixelToTextWorld(const Camera& camera, Vec2 pixel) const;
};
}
