// Object: a named bag of owned components with a place in a parent/child hierarchy. It forwards the
// engine's life-cycle calls to its components and has no behaviour of its own.
// Children are not owned: within a scene every object of a hierarchy sits in the manager's flat list,
// and the archetype cache takes its own child trees down itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/BaseComponent.h"
#include "engine/ContactSet.h"

namespace R37
{
class BaseCollider;

class Object : public EngineBaseClass
{
public:
    explicit Object(const std::string& name);
    // Deep copy for instancing archetypes: components cloned, children copied, no collider, no contacts.
    Object(const Object& other);
    // As the copy, under a new name and always enabled (its children are plain copies).
    Object(const Object& other, const std::string& newName);
    Object& operator=(const Object&) = delete;
    ~Object() override;

    // "Enabled", "Draw Priority", "Child Objects"; the factory handles the other archetype keys.
    void Read(Stream& stream) override;
    // An archetype document with "Force New" blocks and no "Base Archetype".
    void Write(Stream& stream) override;
    void Initialize() override;         // every component, enabled or not
    void Update(float dt) override;     // enabled components only
    void Render() override;             // enabled components only
    void Exit() override;               // exits every component, then deletes them all
    void DrawImGui() override;

    // Marks this object and its subtree destroyed and detaches it from its parent; deletes nothing.
    void Destroy();
    // Active: this object and every ancestor enabled.
    bool IsEnabled() const;

    BaseComponent* GetComponent(const std::string& componentName) const;
    // First component whose dynamic type is T or derives from T.
    template <typename T>
    T* GetComponent() const
    {
        for (BaseComponent* component : components)
            if (T* found = dynamic_cast<T*>(component))
                return found;
        return nullptr;
    }
    Object* GetChild(const std::string& childName) const;

    // Takes ownership; the component's owner becomes this object.
    void AddComponent(BaseComponent* component);

    // This object and all its descendants.
    size_t CountTree() const;
    // Exits and deletes a tree that no manager owns (an archetype, a copy never added), children first.
    static void DeleteTree(Object* root);

    bool destroyed = false;              // the manager exits and deletes it at its next update
    float drawPriority = 1.0f;           // ascending draw order; "Draw Priority"
    std::vector<BaseComponent*> components; // owned, attachment order
    BaseCollider* collider = nullptr;    // not owned; set by the collider when it initialises
    // Its place in its manager's list, written by the manager at each contact pass so that finding a
    // partner's place needs no map; may be stale between passes, so the manager checks it at every use.
    // Beside the collider: the pass reads both of a partner, so one cache line serves.
    uint32_t listIndex = 0;
    Object* parent = nullptr;            // here, next to the collider: whether it takes part reads both
    ContactSet contacts;                 // objects touching this one; kept by the collision pass
    std::vector<Object*> children;       // not owned

private:
    void CopyFrom(const Object& other);
    void ExitAndDeleteComponents();
};
}
