// DemoMovement: moves its object around a circle about where it stood when it started, counter-clockwise
// for a positive speed, starting to the right of the centre.
#pragma once

#include "engine/BaseComponent.h"
#include "engine/MathTypes.h"

namespace R37
{
class DemoMovement : public BaseBehavior
{
public:
    DemoMovement();
    ~DemoMovement() override;

    BaseComponent* Clone() const override;
    void Read(Stream& stream) override;  // "Radius", "Speed"
    void Write(Stream& stream) override; // "Radius", "Speed"
    void Initialize() override;          // the centre: the object's world translation
    void Update(float dt) override;
    void DrawImGui() override;

    Vec2 center;
    float elapsed = 0.0f; // seconds
    float radius = 1.0f;
    float speed = 1.0f;   // radians per second
};
}
