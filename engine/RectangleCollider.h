// RectangleCollider: an axis-aligned box at the object's world translation plus an offset, sized by the
// object's world scale times a scale offset; the object's rotation is ignored. A rectangle pushes any
// moving rectangle that touches it out of itself; only the other object moves.
#pragma once

#include "engine/BaseCollider.h"

namespace R37
{
class Object;

class RectangleCollider : public BaseCollider
{
public:
    RectangleCollider();
    ~RectangleCollider() override;

    BaseComponent* Clone() const override { return new RectangleCollider(*this); }
    void Read(Stream& stream) override;  // "Is Trigger", "Translation Offset", "Scale Offset"
    void Write(Stream& stream) override; // the same, in that order
    void Render() override;              // the outline, while the collider debug flag is set
    void DrawImGui() override;
    // Both push the other object out.
    void OnCollisionEnter(Object* other) override;
    void OnCollisionStay(Object* other) override;

    ColliderType GetColliderType() const override { return ColliderRectangle; }
    float GetRadius() const override { return 0.0f; }
    Vec2 GetScaleOffset() const override { return scaleOffset; }
    // The box test for a rectangle; any other shape is asked in turn.
    bool IsColliding(BaseCollider* other) override;
    bool GetBounds(ColliderBounds& bounds) const override;

    Vec2 translationOffset;      // world units, not scaled or turned by the object
    Vec2 scaleOffset{1.0f, 1.0f}; // times the object's world scale

private:
    void PushOut(Object* other);
};
}
