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

enum ColliderType : int32_t
{
    ColliderRectangle = 0,
    ColliderCircle = 1,
    ColliderTilemap = 2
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

    static void ToggleDebugDraw() { debugDraw = !debugDraw; }

    Transform* transform = nullptr; // not owned; found at Initialize
    Physics* physics = nullptr;     // not owned; found at Initialize, may be null
    bool isTrigger = false;         // takes part in contact and callbacks, never pushes, never pushed

    static bool debugDraw; // outlines of every collider; off at start
};
}
