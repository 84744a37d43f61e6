// BaseComponent: the root of everything attached to an Object; BaseBehavior: the root of the game's
// behaviours. A component's name is its class name: prototypes, archetype blocks and look-ups match it.
#pragma once

#include "engine/EngineBaseClass.h"

namespace R37
{
class Object;

class BaseComponent : public EngineBaseClass
{
public:
    explicit BaseComponent(const std::string& name) : EngineBaseClass(name) {}
    // New id, no owner; derived copy constructors copy their own fields.
    BaseComponent(const BaseComponent& other) = default;
    ~BaseComponent() override = 0;

    // A heap copy with a null owner, for prototypes and archetype copies.
    virtual BaseComponent* Clone() const = 0;
    virtual void FixedUpdate(float step) { (void)step; }
    virtual void OnCollisionEnter(Object* other) { (void)other; }
    virtual void OnCollisionStay(Object* other) { (void)other; }
    virtual void OnCollisionExit(Object* other) { (void)other; }

    // The owning object; null while a prototype or a fresh clone is read.
    Object* GetOwner() const;
};

inline BaseComponent::~BaseComponent() = default;

// Game behaviours derive from here; engine components derive from BaseComponent directly.
class BaseBehavior : public BaseComponent
{
public:
    explicit BaseBehavior(const std::string& name) : BaseComponent(name) {}
    ~BaseBehavior() override = 0;
};

inline BaseBehavior::~BaseBehavior() = default;
}
