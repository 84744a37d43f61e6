// DemoScale: swings its object's scale between two bounds at a steady rate, both axes by the same amount;
// only the x scale is tested against the bounds, which may be given in either order.
#pragma once

#include "engine/BaseComponent.h"
#include "engine/MathTypes.h"

namespace R37
{
class DemoScale : public BaseBehavior
{
public:
    DemoScale();
    ~DemoScale() override;

    BaseComponent* Clone() const override;
    void Read(Stream& stream) override;  // "Speed", "Bounds"; the current rate restarts at "Speed"
    void Write(Stream& stream) override; // "Speed", "Bounds"
    void Update(float dt) override;
    void DrawImGui() override;

    float currentSpeed = 1.0f; // signed: growing or shrinking, scale units per second
    float speed = 1.0f;
    Vec2 bounds{0.0f, 1.0f};
};
}
