#include "engine/ObjectManager.h"

#include <algorithm>
#include <cmath>

#include "engine/BaseCollider.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Stream.h"
#include "engine/Transform.h"
#include "platform/StopRequest.h"

namespace R37
{
namespace
{
bool TakesPart(const Object* object)
{
    return object->collider && object->collider->enabled && object->IsEnabled();
}

// Each enabled component, tested when its turn comes (an earlier callback may switch it).
template <typename Callback>
void ForEnabledComponents(Object* object, Callback callback)
{
    for (size_t i = 0; i < object->components.size(); ++i)
        if (object->components[i]->enabled)
            callback(object->components[i]);
}

// What the colliders' callbacks change when they push an object: compared bit for bit before and after.
ObjectManager::Placement PlacementOf(const Object* object)
{
    const Transform* transform = object->collider ? object->collider->transform : nullptr;
    if (!transform)
        return ObjectManager::Placement{};
    return ObjectManager::Placement{transform->translation, transform->scale};
}

// The index the object carries is its place in the list now.
inline bool Listed(const std::vector<Object*>& objects, const Object* object)
{
    return object->listIndex < objects.size() && objects[object->listIndex] == object;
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
    Physics::NewFrame();
    if (!InitializePending())
        return;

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

bool ObjectManager::InitializePending()
{
    // Each object joins the list as soon as it has initialised, so the ones after it find it. Put in its
    // place at once, or taken off the front of the pending list, each moved the whole list along: a scene
    // of a million objects took minutes. While the list is in order (each render leaves it so), the
    // newcomers wait at its back and one merge puts them where inserting each in turn would have.
    if (startStopped)
        return false;
    if (pending.empty())
        return true;
    const size_t listed = objects.size();
    bool inOrder = std::is_sorted(objects.begin(), objects.end(), DrawsBefore);
    arrivals.clear();
    // A million newcomers take seconds: a stop request ends the start between two of them.
    Platform::StopPoll stop;
    // By index: an object's Initialize may add more, which join the back and start in this same loop.
    size_t next = 0;
    for (; next < pending.size(); ++next)
    {
        if (stop.Requested())
        {
            startStopped = true;
            break;
        }
        Object* object = pending[next];
        object->Initialize();
        // Inserted at the upper bound, a NaN goes first and leaves the list out of order.
        if (inOrder && !std::isnan(object->drawPriority))
        {
            arrivals.push_back(object->drawPriority);
            objects.push_back(object);
            continue;
        }
        if (inOrder)
            MergeArrivals(listed);
        inOrder = false;
        InsertByDrawPriority(object);
    }
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(next));
    if (inOrder)
        MergeArrivals(listed);
    return !startStopped;
}

void ObjectManager::MergeArrivals(size_t listed)
{
    // The newcomers after `listed`, each with the priority it had when it arrived: among equal priorities
    // the listed objects stay first and the newcomers keep their order.
    const size_t count = arrivals.size();
    if (count == 0)
        return;
    arrivalOrder.resize(count);
    for (size_t i = 0; i < count; ++i)
        arrivalOrder[i] = i;
    std::stable_sort(arrivalOrder.begin(), arrivalOrder.end(),
                     [this](size_t a, size_t b) { return arrivals[a] < arrivals[b]; });
    merged.clear();
    merged.reserve(objects.size());
    size_t old = 0;
    for (size_t arrival : arrivalOrder)
    {
        // A NaN among the listed objects sorts last and is never passed by a number.
        while (old < listed && objects[old]->drawPriority <= arrivals[arrival])
            merged.push_back(objects[old++]);
        merged.push_back(objects[listed + arrival]);
    }
    merged.insert(merged.end(), objects.begin() + static_cast<std::ptrdiff_t>(old),
                  objects.begin() + static_cast<std::ptrdiff_t>(listed));
    objects.swap(merged);
    merged.clear();
    arrivals.clear();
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
        partner->contacts.erase(object);
    objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(index));
    delete object;
}

void ObjectManager::CheckCollisions()
{
    // The same walk as testing every pair (rows by list order, each row's later partners in list order),
    // but a row visits only the partners the broad phase offers and the ones it is in contact with: any
    // other pair can neither collide nor end a contact. A partner's taking part is checked when its pair
    // comes, the row's own once at the row's start, as the full walk does. A callback's move is seen at
    // once when it moves one of the pair (with what it carries) or an object off its parent; any other
    // object it moves, or a collider it reshapes, is filed anew only at its own row, if that is to come.
    RefreshIndices();
    earlierContacts.assign(objects.size(), 0);
    broadPhase.Begin(objects.size());
    // Every collider, taking part or not: a callback may switch one on while rows before it remain.
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i]->collider)
            FileCollider(static_cast<uint32_t>(i), false);
    broadPhase.Build();
    checkingCollisions = true;
    detached.clear();

    std::vector<uint32_t>& row = rowScratch;
    for (size_t i = 0; i < objects.size(); ++i)
    {
        // The pass is bound by memory: start fetching what the next rows will read.
        if (i + 2 < objects.size())
            __builtin_prefetch(&objects[i + 2]->collider);
        if (i + 1 < objects.size())
            objects[i + 1]->contacts.Prefetch();
        Object* a = objects[i];
        if (!TakesPart(a))
            continue;
        const uint32_t self = static_cast<uint32_t>(i);
        // An earlier pair's callbacks may have moved it or made it take part.
        FileCollider(self, true);
        row.clear();
        broadPhase.Query(self, self, row);
        for (uint32_t l : row)
        {
            __builtin_prefetch(&objects[l]->enabled);
            __builtin_prefetch(&objects[l]->parent);
        }
        std::sort(row.begin(), row.end());
        // Later partners the grid did not offer (their boxes parted) must still be visited to end their
        // contact. Counting spares reading every partner: the contacts are the earlier partners met in
        // this pass, the later ones among the candidates, and only if that does not add up, others.
        size_t accounted = earlierContacts[self];
        for (uint32_t l : row)
            accounted += a->contacts.count(objects[l]);
        if (accounted != a->contacts.size())
        {
            for (Object* partner : a->contacts)
            {
                // Every index was written at the start of the pass and the list has not changed since.
                uint32_t index = partner->listIndex;
                if ((Listed(objects, partner) || IndexOf(partner, index)) && index > self)
                    row.push_back(index);
            }
            std::sort(row.begin(), row.end());
            row.erase(std::unique(row.begin(), row.end()), row.end());
        }
        for (uint32_t l : row)
            if (const BaseCollider* collider = objects[l]->collider)
                __builtin_prefetch(collider);

        for (size_t k = 0; k < row.size(); ++k)
        {
            const uint32_t l = row[k];
            Object* b = objects[l];
            if (!TakesPart(b))
                continue;
            // Always asked of the earlier object: not every test is symmetric.
            ++narrowPhaseTests;
            bool colliding = a->collider->IsColliding(b->collider);
            bool touching = a->contacts.count(b) != 0;
            const Placement placeA = PlacementOf(a), placeB = PlacementOf(b);
            if (colliding)
                ++earlierContacts[l];
            if (colliding && touching)
            {
                ForEnabledComponents(a, [b](BaseComponent* c) { c->OnCollisionStay(b); });
                ForEnabledComponents(b, [a](BaseComponent* c) { c->OnCollisionStay(a); });
            }
            else if (colliding)
            {
                ForEnabledComponents(a, [b](BaseComponent* c) { c->OnCollisionEnter(b); });
                ForEnabledComponents(b, [a](BaseComponent* c) { c->OnCollisionEnter(a); });
                a->contacts.insert(b);
                b->contacts.insert(a);
            }
            else if (touching)
            {
                a->contacts.erase(b);
                b->contacts.erase(a);
                ForEnabledComponents(a, [b](BaseComponent* c) { c->OnCollisionExit(b); });
                ForEnabledComponents(b, [a](BaseComponent* c) { c->OnCollisionExit(a); });
            }
            else
            {
                continue;
            }
            RefileMoved(self, placeA, placeB, k);
        }
    }
    checkingCollisions = false;
}

void ObjectManager::RefileMoved(uint32_t self, const Placement& placeA, const Placement& placeB, size_t position)
{
    // Callbacks push objects out of each other, and a destroyed child drops off its parent: re-file what
    // moved, with what hangs from it.
    std::vector<uint32_t>& row = rowScratch;
    const uint32_t l = row[position];
    Object* a = objects[self];
    Object* b = objects[l];
    const uint32_t queried = broadPhase.Version(self);
    refiled.clear();
    for (size_t i = 0; i < detached.size(); ++i)
        if (Listed(objects, detached[i]))
            RefileTree(detached[i], detached[i]->listIndex);
    detached.clear();
    if (!(PlacementOf(b) == placeB))
        RefileTree(b, l);
    if (!(PlacementOf(a) == placeA))
        RefileTree(a, self);

    const std::ptrdiff_t done = static_cast<std::ptrdiff_t>(position + 1);
    if (broadPhase.Version(self) != queried)
    {
        // The row's own object moved: its later partners are asked for again.
        broadPhase.Query(self, l, row);
        std::sort(row.begin() + done, row.end());
        row.erase(std::unique(row.begin() + done, row.end()), row.end());
        return;
    }
    // A moved partner's rider may have landed on the row's object: it joins the row if its pair is to come.
    for (uint32_t moved : refiled)
    {
        if (moved <= l || !broadPhase.MayTouch(self, moved))
            continue;
        auto place = std::lower_bound(row.begin() + done, row.end(), moved);
        if (place == row.end() || *place != moved)
            row.insert(place, moved);
    }
}

bool ObjectManager::FileCollider(uint32_t index, bool refile)
{
    Object* object = objects[index];
    ColliderBounds bounds;
    const ColliderBounds* box = nullptr;
    if (object->collider && object->collider->GetBounds(bounds))
        box = &bounds;
    if (!refile)
    {
        broadPhase.Add(index, box);
        return false;
    }
    if (broadPhase.Matches(index, box))
        return false;
    broadPhase.Update(index, box);
    refiled.push_back(index);
    return true;
}

void ObjectManager::RefileTree(Object* object, uint32_t index)
{
    if (object->collider)
        FileCollider(index, true);
    for (Object* child : object->children)
    {
        uint32_t childIndex = 0;
        if (IndexOf(child, childIndex))
            RefileTree(child, childIndex);
    }
}

bool ObjectManager::IndexOf(const Object* object, uint32_t& index)
{
    // The index the object carries is checked at every use: the list changes only by additions, removals
    // and sorts, after which one refresh of every index puts it right.
    if (Listed(objects, object))
    {
        index = object->listIndex;
        return true;
    }
    RefreshIndices();
    if (Listed(objects, object))
    {
        index = object->listIndex;
        return true;
    }
    return false;
}

void ObjectManager::Detached(Object* object)
{
    if (checkingCollisions)
        detached.push_back(object);
}

void ObjectManager::RefreshIndices()
{
    for (size_t i = 0; i < objects.size(); ++i)
        objects[i]->listIndex = static_cast<uint32_t>(i);
}

void ObjectManager::Render()
{
    // Stable: objects of equal priority keep their order from frame to frame instead of flickering. Only
    // when out of order: priorities are written directly by movers, so a look is the one way to know.
    if (!std::is_sorted(objects.begin(), objects.end(), DrawsBefore))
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
    startStopped = false;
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
