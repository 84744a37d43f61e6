// UISprite: a Sprite that stays put on the window whatever the camera does. It is placed by its
// Transform's anchors, screen-based axes and screen offset, sized in interface units (the Transform's
// scale), grown with the window through the UI scale, and never culled. Keys, fields and inspector are
// the sprite's.
#pragma once

#include "engine/MathTypes.h"
#include "engine/graphics/Matrix4.h"
#include "engine/graphics/Sprite.h"

namespace R37
{
class Camera;
class Transform;
struct ScreenSpace;

class UISprite : public Sprite
{
public:
    UISprite();
    ~UISprite() override;

    BaseComponent* Clone() const override { return new UISprite(*this); }
    // A missing Transform or Mesh disables the sprite after one warning, as the world sprite does.
    void Render() override;

    // The object transform that draws this sprite's quad at its window place through the camera's matrix.
    Matrix4 ScreenTransform(const Transform& transform, const Camera& camera, const ScreenSpace& screen) const;
};
}
