// Physics: moves its object. Integrates velocity, acceleration and spin into the object's Transform once a
// frame (semi-implicit Euler on the local translation) and remembers where the object stood before the
// step. No forces, masses or fixed steps: movers write the velocity or the acceleration directly.
#pragma once

#include <cstdint>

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
    // Every object manager calls it as its update begins, before anything steps.
    static void NewFrame() { ++frame; }

    // The latest step was taken in the world's current frame.
    bool SteppedThisFrame() const { return stepFrame == frame; }
    // The local translation is still what the latest step and the engine's collision responses left:
    // nothing has placed the object since (a teleport, a scripted move, a respawn).
    bool StandsWhereMoved() const;
    // A collision response (a push, a wall stop) has just moved the object from this local translation
    // and world position. That is motion, not a placement: while the object stood where it had moved, the
    // record follows it.
    void FollowResponse(Vec2 translationBefore, Vec2 worldBefore);

    Transform* transform = nullptr; // not owned; the object's first Transform, found at Initialize
    Vec2 previousTranslation;       // local translation before the latest step; colliders push back to it
    // The latest step, for the wall grid, in world units (a parent's scale and the anchors make them differ
    // from the local values): where the object stood before it, how far the step itself went, and where
    // the object's own motion has left it since (the step, then the responses); beside them the local
    // translation it has moved to, by which a placement is told apart from motion.
    Vec2 stepStart;
    Vec2 step;
    Vec2 stepEnd;
    Vec2 steppedTranslation;
    uint64_t stepFrame = 0;         // the frame the latest step was taken in
    Vec2 velocity;                  // world units per second
    Vec2 acceleration;              // world units per second squared
    float rotationalVelocity = 0.0f; // degrees per second

    static bool debugDraw; // velocity lines of every Physics; off at start
    // Frames of the world, counted from 1 so that a Physics that never stepped has no step of this frame.
    // A step from an earlier frame (the component switched off since) is never walked again as new.
    static uint64_t frame;
};
}
