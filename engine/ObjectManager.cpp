#include "engine/ObjectManager.h"

#include <algorithm>
#include <cmath>

#include "engine/BaseCollider.h"
#include "engine/Object.h"
#include "engine/Stream.h"

namespace R37
{
namespace
{
bool TakesPart(const Object* object)
{
    return object->collider && object->collider->enabled && object->IsEnabled();
}

bool InContact(const Object* object, const Object* other)
{
    return std::find(object->contacts.begin(), object->contacts.end(), other) != object->contacts.end();
}

void EraseFirst(std::vector<Object*>& list, const Object* object)
{
    auto found = std::find(list.begin(), list.end(), object);
    if (found != list.end())
        list.erase(found);
}

// Each enabled component, tested when its turn comes (an earlier callback may switch it).
template <typename Callback>
void ForEnabledComponents(Object* object, Callback callback)
{
    for (size_t i = 0; i < object->components.size(); ++i)
        if (object->components[i]->enabled)
            callback(object->components[i]);
}

// Ascending, NaN last: a total order, so the sort never reads past the list.
bool DrawsBefore(const Object* a, const Object* b)
{
    if (std::isnan(a->drawPriority))
        return false;
    if (std::isnan(b->drawPriority))
        return true;
    return a->drawPriority < b->drawPriority;
}
}

ObjectManager::ObjectManager() : EngineBaseClass("ObjectManager") {}

ObjectManager::~ObjectManager() = default;

void ObjectManager::AddObject(Object* object)
{
    if (!object)
        return;
    object->owner = this;
    pending.push_back(object);
    for (Object* child : object->children)
        AddObject(child);
}

Object* ObjectManager::FindObject(const std::string& objectName) const
{
    for (Object* object : objects)
        if (object->name == objectName)
            return object;
    return nullptr;
}

void ObjectManager::Update(float dt)
{
    // An object's Initialize may add more: they join the back and start in this same loop.
    while (!pending.empty())
    {
        Object* object = pending.front();
        object->Initialize();
        InsertByDrawPriority(object);
        pending.erase(pending.begin());
    }

    // The length is read afresh: an update may destroy objects after this one, removed in this walk.
    for (size_t i = 0; i < objects.size();)
    {
        if (objects[i]->destroyed)
        {
            RemoveDestroyed(i);
            continue;
        }
        if (objects[i]->IsEnabled())
            objects[i]->Update(dt);
        ++i;
    }

    CheckCollisions();
}

void ObjectManager::InsertByDrawPriority(Object* object)
{
    // Upper bound by halving, written out: priorities may have changed since the last sort, so the
    // list need not be sorted now. Among equal priorities the newcomer goes last.
    size_t low = 0;
    size_t high = objects.size();
    while (low < high)
    {
        size_t middle = low + (high - low) / 2;
        if (objects[middle]->drawPriority <= object->drawPriority)
            low = middle + 1;
        else
            high = middle;
    }
    objects.insert(objects.begin() + static_cast<std::ptrdiff_t>(low), object);
}

void ObjectManager::RemoveDestroyed(size_t index)
{
    Object* object = objects[index];
    object->Exit();
    // No exit callbacks: the partners must simply never meet this address again.
    for (Object* partner : object->contacts)
        EraseFirst(partner->contacts, object);
    objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(index));
    delete object;
}

void ObjectManager::CheckCollisions()
{
    for (size_t j = 0; j < objects.size(); ++j)
    {
        Object* a = objects[j];
        if (!TakesPart(a))
            continue;
        for (size_t l = j + 1; l < objects.size(); ++l)
        {
            Object* b = objects[l];
            if (!TakesPart(b))
                continue;
            // Always asked of the earlier object: not every test is symmetric.
            bool colliding = a->collider->IsColliding(b->collider);
            bool touching = InContact(a, b);
            if (colliding && touching)
            {
                ForEnabledComponents(a, [b](BaseComponent* c) { c->OnCollisionStay(b); });
                ForEnabledComponents(b, [a](BaseComponent* c) { c->OnCollisionStay(a); });
            }
            else if (colliding)
            {
                ForEnabledComponents(a, [b](BaseComponent* c) { c->OnCollisionEnter(b); });
                ForEnabledComponents(b, [a](BaseComponent* c) { c->OnCollisionEnter(a); });
                a->contacts.push_back(b);
                b->contacts.push_back(a);
            }
            else if (touching)
            {
                EraseFirst(a->contacts, b);
                EraseFirst(b->contacts, a);
                ForEnabledComponents(a, [b](BaseComponent* c) { c->OnCollisionExit(b); });
                ForEnabledComponents(b, [a](BaseComponent* c) { c->OnCollisionExit(a); });
            }
        }
    }
}

void ObjectManager::Render()
{
    // Stable: objects of equal priority keep their order from frame to frame instead of flickering.
    std::stable_sort(objects.begin(), objects.end(), DrawsBefore);
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i]->IsEnabled())
            objects[i]->Render();
}

void ObjectManager::Exit()
{
    // Every object exits while the list is whole (an Exit may still look another object up), then all
    // are deleted. Objects still pending never started; an Exit may add more, hence the loop.
    while (!objects.empty() || !pending.empty())
    {
        for (size_t i = 0; i < objects.size(); ++i)
            objects[i]->Exit();
        std::vector<Object*> listed;
        listed.swap(objects);
        for (Object* object : listed)
            delete object;

        std::vector<Object*> waiting;
        waiting.swap(pending);
        for (Object* object : waiting)
            object->Exit();
        for (Object* object : waiting)
            delete object;
    }
}

void ObjectManager::Write(Stream& stream)
{
    for (Object* object : objects)
    {
        Stream element;
        stream.AppendArrayElement("Objects", element);
        object->Write(element);
    }
}

void ObjectManager::DrawImGui()
{
    ImGui::Text("Number of Objects: %i", static_cast<int>(objects.size()));
    ImGui::Checkbox("Objects Window", &showObjectsWindow);
    if (showObjectsWindow)
        ShowObjectsWindow();
}

void ObjectManager::ShowObjectsWindow()
{
    if (objectsWindowFrame == ImGui::GetFrameCount() && objectsWindowContext == ImGui::GetCurrentContext())
        return;
    objectsWindowFrame = ImGui::GetFrameCount();
    objectsWindowContext = ImGui::GetCurrentContext();
    ImGui::Begin("Objects Window");
    ImGui::Text("Number of Objects: %i", static_cast<int>(objects.size()));
    objectFilter.Draw("Object Filter (\"incl,-excl\")", 150);
    for (size_t i = 0; i < objects.size(); ++i)
    {
        Object* object = objects[i];
        if (!objectFilter.PassFilter(object->name.c_str()))
            continue;
        std::string id = std::to_string(object->id);
        if (!ImGui::CollapsingHeader((object->name + "##" + id).c_str()))
            continue;
        // Scoped by the object, so the unsuffixed labels of two open objects stay apart.
        ImGui::PushID(id.c_str());
        ImGui::Indent();
        // Shows whether the object is active; its own flag changes only on a click, so looking at a
        // child of a disabled parent leaves the child as it was.
        bool active = object->IsEnabled();
        if (ImGui::Checkbox(("Enabled###" + id).c_str(), &active))
            object->enabled = active;
        bool destroy = false;
        if (ImGui::Checkbox(("Destroy##" + id).c_str(), &destroy) && destroy)
            object->Destroy();
        ImGui::InputFloat("Draw Priority", &object->drawPriority, 0.0f, 0.0f, "%.3f");
        object->DrawImGui();
        ImGui::Unindent();
        ImGui::PopID();
    }
    ImGui::End();
}
}
