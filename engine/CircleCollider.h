// CircleCollider: a circle around the object's world translation, not scaled by the object.
// Circles only detect contact with circles; they push nothing.
#pragma once

#include "engine/BaseCollider.h"

namespace R37
{
class CircleCollider : public BaseCollider
{
public:
    CircleCollider();
    ~CircleCollider() override;

    BaseComponent* Clone() const override { return new CircleCollider(*this); }
    void Read(Stream& stream) override;  // "Is Trigger", "Radius"
    void Write(Stream& stream) override; // the same, in that order
    void Render() override;              // the outline, while the collider debug flag is set
    void DrawImGui() override;

    ColliderType GetColliderType() const override { return ColliderCircle; }
    float GetRadius() const override { return radius; }
    Vec2 GetScaleOffset() const override { return Vec2{}; }
    // Touching counts; a rectangle never collides with a circle; other shapes are asked in turn.
    bool IsColliding(BaseCollider* other) override;
    bool GetBounds(ColliderBounds& bounds) const override;

    float radius = 0.0f; // world units
};
}
