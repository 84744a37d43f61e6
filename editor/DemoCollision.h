// DemoCollision: recolours its object's sprite while it touches another collider, and gives the colour
// back when the contact ends. A second contact starting during the first saves the colliding colour, so
// the sprite then keeps it.
#pragma once

#include "engine/BaseComponent.h"
#include "engine/MathTypes.h"

namespace R37
{
class DemoCollision : public BaseBehavior
{
public:
    DemoCollision();
    ~DemoCollision() override;

    BaseComponent* Clone() const override;
    void Read(Stream& stream) override;  // "Colliding Color"
    void Write(Stream& stream) override; // "Colliding Color"
    void OnCollisionEnter(Object* other) override;
    void OnCollisionExit(Object* other) override;
    void DrawImGui() override;

    Color savedColor{0.0f, 0.0f, 0.0f, 1.0f}; // the sprite's colour when the last contact began
    Color collidingColor{1.0f, 0.0f, 0.0f, 1.0f};
};
}
