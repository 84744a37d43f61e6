// Physics: moves its object. Integrates velocity, acceleration and spin into the object's Transform once a
// frame (semi-implicit Euler on the local translation) and remembers where the object stood before the
// step. No forces, masses or fixed steps: movers write the velocity or the acceleration directly.
#pragma once

#include "engine/BaseComponent.h"
#include "engine/MathTypes.h"

namespace R37
{
class Transform;

class Physics : public BaseComponent
{
public:
    Physics();
    ~Physics() override;

    BaseComponent* Clone() const override { return new Physics(*this); }
    void Read(Stream& stream) override;  // "Velocity", "Acceleration", "Rotational Velocity"
    void Write(Stream& stream) override; // the same keys, in that order
    void Initialize() override;          // finds the object's first Transform
    void Update(float dt) override;      // nothing without a transform
    void Render() override;              // the velocity line, while debugDraw is set
    void DrawImGui() override;

    static void ToggleDebugDraw() { debugDraw = !debugDraw; }

    Transform* transform = nullptr; // not owned; the object's first Transform, found at Initialize
    Vec2 previousTranslation;       // local translation before the latest step; colliders push back to it
    // The latest step in world units, for the wall grid: where the object stood before it and how far it
    // went (a parent's scale and the anchors make both differ from the local values), and the local
    // translation it left, by which a later teleport or push is told apart from the step.
    Vec2 stepStart;
    Vec2 step;
    Vec2 steppedTranslation;
    Vec2 velocity;                  // world units per second
    Vec2 acceleration;              // world units per second squared
    float rotationalVelocity = 0.0f; // degrees per second

    static bool debugDraw; // velocity lines of every Physics; off at start
};
}
