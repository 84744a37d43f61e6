// BaseCollider: the shape an object brings to the contact pass of its ObjectManager. The pass asks the
// earlier object's collider IsColliding with the later one's, then calls the contact callbacks on every
// enabled component of both objects. An object has one collider for the pass: the last one initialised.
#pragma once

#include <cstdint>

#include "engine/BaseComponent.h"
#include "engine/MathTypes.h"

namespace R37
{
class Physics;
class Transform;

// Each type belongs to one class (rectangle: RectangleCollider), so a type test stands for a cast.
enum ColliderType : int32_t
{
    ColliderRectangle = 0,
    ColliderCircle = 1,
    ColliderTilemap = 2
};

// An axis-aligned box in world units, edges included.
struct ColliderBounds
{
    float minX, minY, maxX, maxY;
};

class BaseCollider : public BaseComponent
{
public:
    explicit BaseCollider(const std::string& name) : BaseComponent(name) {}
    BaseCollider(const BaseCollider& other); // the trigger flag only; the cached pointers start empty
    ~BaseCollider() override = 0;

    void Read(Stream& stream) override;  // "Is Trigger"
    void Write(Stream& stream) override; // "Is Trigger"
    void DrawImGui() override;           // "Is Trigger"; the shapes add their own fields after it
    // Caches the object's first Transform and Physics and becomes the object's collider.
    void Initialize() override;

    virtual ColliderType GetColliderType() const = 0;
    virtual float GetRadius() const = 0;     // circles; 0 for the others
    virtual Vec2 GetScaleOffset() const = 0; // rectangles; (0, 0) for the others
    virtual bool IsColliding(BaseCollider* other) = 0;
    // A box outside of which IsColliding can never answer true, for the contact pass's broad phase; false
    // when the shape has none (the tile map; shapes that do not say): it is then tested with every collider.
    virtual bool GetBounds(ColliderBounds& bounds) const;

    static void ToggleDebugDraw() { debugDraw = !debugDraw; }

    Transform* transform = nullptr; // not owned; found at Initialize
    Physics* physics = nullptr;     // not owned; found at Initialize, may be null
    bool isTrigger = false;         // takes part in contact and callbacks, never pushes, never pushed

    static bool debugDraw; // outlines of every collider; off at start

protected:
    // The box of half sizes (non-negative) around a centre, slightly widened; false when not finite.
    static bool BoundsAround(Vec2 center, float halfWidth, float halfHeight, ColliderBounds& bounds);
};
}
