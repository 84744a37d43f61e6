/*
 * Builds listed archetypes one by one after an event whose name equals key. OnGenericEvent clears
 * every entry's done flag, arms the component and zeroes the timer. Update then adds dt each frame
 * and builds each pending entry once the timer reaches its delay, placed at its offset from the
 * owner's world translation. Spawn gets the object from the engine's ObjectFactorySystem and hands
 * it to the owner's ObjectManager. Read and Write keep key and entries in the stream's
 * "Archetypes" array, and DrawImGui edits them in place.
 */
#include "gameplay/OnEventSpawn.h"

#include <imgui.h>

#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/ObjectFactorySystem.h"
#include "engine/ObjectManager.h"
#include "engine/Transform.h"
#include "gameplay/DataLookups.h"
#include "gameplay/InspectorFields.h"

namespace R37
{
OnEventSpawn::OnEventSpawn() : BaseBehavior("OnEventSpawn") {}

OnEventSpawn::~OnEventSpawn() = default;

void OnEventSpawn::Read(Stream& stream)
{
    stream.Read("Key", key);
    Stream list;
    // Without an "Archetypes" array only the key is read, and the existing entries stay as they
    // were.
    if (!ReadArray(stream, "Archetypes", list))
        return;
    for (Stream& element : list)
    {
        SpawnEntry entry;
        element.Read("Name", entry.archetypeName);
        element.Read("Position", entry.position);
        element.Read("Delay", entry.delay);
        entries.push_back(entry);
    }
}

void OnEventSpawn::Write(Stream& stream)
{
    stream.Write("Key", key);
    for (const SpawnEntry& entry : entries)
    {
        Stream element;
        stream.AppendArrayElement("Archetypes", element);
        element.Write("Name", entry.archetypeName);
        element.Write("Position", entry.position);
        element.Write("Delay", entry.delay);
    }
}

void OnEventSpawn::Initialize()
{
    // Any event reaches OnGenericEvent; the filtering by key happens there.
    AddListener(nullptr, &OnEventSpawn::OnGenericEvent);
}

void OnEventSpawn::Update(float dt)
{
    if (!armed)
        return;
    // Counts from the zero set by the last matching event.
    timer += dt;

    // Without a Transform the offsets are taken from the world's origin.
    Vec2 base;
    Object* object = GetOwner();
    if (Transform* transform = object ? object->GetComponent<Transform>() : nullptr)
        base = transform->GetWorldTranslation(false, false);

    // Disarms one update after the last entry fired: only when every entry was done before its check.
    bool allDone = true;
    for (SpawnEntry& entry : entries)
    {
        if (entry.done)
            continue;
        allDone = false;
        // Delays 0 and 0.5 with dt 0.2: the first update (timer 0.2) builds the first entry, the
        // third (0.6) builds the second, and the fourth finds both done and disarms. A delay of 0
        // still waits for the first update after the event.
        if (timer >= entry.delay)
        {
            entry.done = true; // also when the build fails: the factory has logged it
            Spawn(entry, base);
        }
    }
    if (allDone)
        armed = false;
}

void OnEventSpawn::Spawn(const SpawnEntry& entry, Vec2 base)
{
    Object* object = GetOwner();
    // The owner's owner must be an ObjectManager; an object held by anything else builds nothing.
    ObjectManager* manager = object ? dynamic_cast<ObjectManager*>(object->owner) : nullptr;
    ObjectFactorySystem* factory = EngineCore::GetInstance().GetSystem<ObjectFactorySystem>();
    // Nothing is built without a manager to own it.
    if (!manager || !factory)
        return;
    Object* spawned = factory->MakeObject(entry.archetypeName);
    if (!spawned)
        return;
    // An archetype without a Transform is added without being moved.
    if (Transform* transform = spawned->GetComponent<Transform>())
    {
        transform->translation = Vec2{base.x + entry.position.x, base.y + entry.position.y};
        transform->isDirty = true;
    }
    manager->AddObject(spawned);
}

BaseComponent* OnEventSpawn::Clone() const
{
    // The copy also carries armed, timer and the done flags, so a clone made mid-sequence carries
    // on from the same point.
    OnEventSpawn* copy = new OnEventSpawn(*this);
    copy->name = "OnEventSpawn";
    copy->enabled = true;
    return copy;
}

void OnEventSpawn::DrawImGui()
{
    InspectorTextField("Key", key);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        SpawnEntry& entry = entries[i];
        // Text after "##" is hidden and only makes each node's ImGui ID unique. A closed node
        // skips its fields and its TreePop, which is only paired with an open node.
        if (!ImGui::TreeNode(("Archetypes ##" + std::to_string(i)).c_str()))
            continue;
        InspectorTextField("Name", entry.archetypeName);
        ImGui::InputFloat2("Position", &entry.position.x, "%.3f");
        InspectorFloatField("Delay", entry.delay);
        ImGui::TreePop();
    }
}

void OnEventSpawn::OnGenericEvent(GenericEvent* event)
{
    // An event that matches while still armed restarts the list, building again the entries
    // already built.
    if (event->name != key)
        return;
    for (SpawnEntry& entry : entries)
        entry.done = false;
    armed = true;
    timer = 0.0f;
}
}
