/*
 * Objects hold components and forward life-cycle calls to them in attachment order, and this code
 * copies, serialises and tears down whole hierarchies. Copying clones each component and
 * recursively copies each child, which is how archetypes are instanced. Read hands the child list
 * to the factory system, and Write emits the matching archetype form. Destroy only marks and
 * detaches; DeleteTree does the freeing for trees that no manager owns.
 */
#include "engine/Object.h"

#include <algorithm>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "engine/EngineCore.h"
#include "engine/ObjectFactorySystem.h"
#include "engine/ObjectManager.h"
#include "engine/Stream.h"
#include "engine/TraceSystem.h"

namespace R37
{
Object* BaseComponent::GetOwner() const
{
    return static_cast<Object*>(owner);
}

Object::Object(const std::string& name_) : EngineBaseClass(name_) {}

// Collider, listIndex and contacts keep their defaults; parent still names other's parent, which
// CopyFrom overwrites for copied children.
Object::Object(const Object& other)
    : EngineBaseClass(other), destroyed(other.destroyed), drawPriority(other.drawPriority),
      parent(other.parent)
{
    CopyFrom(other);
}

Object::Object(const Object& other, const std::string& newName) : Object(other)
{
    name = newName;
    enabled = true;
}

void Object::CopyFrom(const Object& other)
{
    // A component whose Clone returns null is left out of the copy.
    for (const BaseComponent* component : other.components)
        if (BaseComponent* clone = component->Clone())
            AddComponent(clone);
    for (const Object* child : other.children)
    {
        // Recurses through this copy constructor, so the whole subtree is duplicated; these copies
        // are not owned, so DeleteTree or a manager must free them.
        Object* copy = new Object(*child);
        copy->parent = this;
        children.push_back(copy);
    }
}

Object::~Object()
{
    ExitAndDeleteComponents();
}

void Object::ExitAndDeleteComponents()
{
    // Two passes: a component's Exit may still look up an earlier sibling, which must be alive.
    for (size_t i = 0; i < components.size(); ++i)
        components[i]->Exit();
    // Emptying the list before any delete means a later Exit or the destructor finds nothing to
    // free twice.
    std::vector<BaseComponent*> doomed;
    doomed.swap(components);
    for (BaseComponent* component : doomed)
        delete component;
}

void Object::Read(Stream& stream)
{
    // Seeded with IsEnabled(), which folds in the ancestors: without an "Enabled" key the own flag
    // takes the effective state.
    bool ownFlag = IsEnabled();
    stream.Read("Enabled", ownFlag);
    enabled = ownFlag;
    stream.Read("Draw Priority", drawPriority);

    Stream childList;
    if (!stream.Read("Child Objects", childList))
        return;
    if (!childList.Json()->is_array())
    {
        Stream::LogError("[Stream] Failed to read in variable \"Child Objects\".\n");
        return;
    }
    // Without a factory system the list is read but no children are built.
    if (ObjectFactorySystem* factory = EngineCore::GetInstance().GetSystem<ObjectFactorySystem>())
        factory->BuildChildren(*this, childList);
}

void Object::Write(Stream& stream)
{
    stream.Write("Object Name", name);
    stream.Write("Enabled", IsEnabled());
    stream.Write("Draw Priority", drawPriority);
    for (BaseComponent* component : components)
    {
        Stream block;
        stream.AppendArrayElement("Components", block);
        // On reading back, "Force New" makes each block build a fresh component, so two components
        // sharing a name both survive.
        block.Write("Force New", true);
        block.Write("Component Name", component->name);
        block.Write("Enabled", component->enabled);
        component->Write(block);
    }
    for (Object* child : children)
    {
        Stream element;
        stream.AppendArrayElement("Child Objects", element);
        child->Write(element);
    }
}

void Object::Initialize()
{
    // By index: a component's Initialize may attach another.
    for (size_t i = 0; i < components.size(); ++i)
        components[i]->Initialize();
}

void Object::Update(float dt)
{
    // By index: a component attached during an Update is appended and reached in this same pass.
    for (size_t i = 0; i < components.size(); ++i)
        if (components[i]->enabled)
            components[i]->Update(dt);
}

void Object::Render()
{
    for (size_t i = 0; i < components.size(); ++i)
        if (components[i]->enabled)
            components[i]->Render();
}

void Object::Exit()
{
    ExitAndDeleteComponents();
}

void Object::DrawImGui()
{
    for (BaseComponent* component : components)
    {
        // The id after "##" keeps ImGui IDs apart for components sharing a name; "###" makes the
        // checkbox ID ignore its label.
        std::string id = std::to_string(component->id);
        if (ImGui::TreeNode((component->name + "##" + id).c_str()))
        {
            ImGui::Checkbox(("Enabled###" + id).c_str(), &component->enabled);
            component->DrawImGui();
            ImGui::TreePop();
        }
    }
}

void Object::Destroy()
{
    destroyed = true;
    // Only a child is detached and reported to the manager; a root stays in the manager's list,
    // flagged by destroyed.
    if (parent)
    {
        std::vector<Object*>& siblings = parent->children;
        auto self = std::find(siblings.begin(), siblings.end(), this);
        if (self != siblings.end())
            siblings.erase(self);
        parent = nullptr;
        if (auto* manager = dynamic_cast<ObjectManager*>(owner))
            manager->Detached(this);
    }
    // Each child detaches itself, so the list shrinks from the back.
    while (!children.empty())
    {
        Object* child = children.back();
        child->Destroy();
        if (!children.empty() && children.back() == child)
            children.pop_back(); // a child that did not list this object as its parent
    }
}

bool Object::IsEnabled() const
{
    // One disabled ancestor is enough: a child enabled under a disabled grandparent reports false.
    for (const Object* ancestor = parent; ancestor; ancestor = ancestor->parent)
        if (!ancestor->enabled)
            return false;
    return enabled;
}

BaseComponent* Object::GetComponent(const std::string& componentName) const
{
    // First match in attachment order; a later component of the same name is unreachable by name.
    for (BaseComponent* component : components)
        if (component->name == componentName)
            return component;
    return nullptr;
}

Object* Object::GetChild(const std::string& childName) const
{
    for (Object* child : children)
        if (child->name == childName)
            return child;
    return nullptr;
}

void Object::AddComponent(BaseComponent* component)
{
    component->owner = this;
    components.push_back(component);
}

size_t Object::CountTree() const
{
    // The factory spends this count against the objects one request may make.
    size_t count = 1;
    for (const Object* child : children)
        count += child->CountTree();
    return count;
}

void Object::DeleteTree(Object* root)
{
    // Children go first; the root's Exit deletes its components, so its destructor then finds none
    // left.
    for (Object* child : root->children)
        DeleteTree(child);
    root->Exit();
    delete root;
}
}
