/*
 * Switches named components of its own object on or off after a generic event whose name matches
 * any of its keys. Initialize subscribes and sets each component's starting state. That is the end
 * state if the save system remembers any key; otherwise entries marked Alter On Init take the
 * opposite state. An event clears every entry's done mark, arms the behaviour and restarts the
 * timer. Each later update then applies every entry whose delay has passed, once.
 */
#include "gameplay/OnEventAlterEnabled.h"

#include <imgui.h>

#include "engine/Object.h"
#include "gameplay/DataLookups.h"
#include "gameplay/InspectorFields.h"
#include "gameplay/SaveSystem.h"

namespace R37
{
OnEventAlterEnabled::OnEventAlterEnabled() : BaseBehavior("OnEventAlterEnabled") {}

OnEventAlterEnabled::~OnEventAlterEnabled() = default;

void OnEventAlterEnabled::Read(Stream& stream)
{
    stream.Read("Keys", keys);
    std::string key;
    stream.Read("Key", key);
    keys.push_back(key);

    Stream list;
    if (!ReadArray(stream, "Components", list))
        return;
    for (Stream& element : list)
    {
        ComponentEntry entry;
        element.Read("Name", entry.name);
        element.Read("Is Enabled", entry.isEnabled);
        element.Read("Alter On Init", entry.alterOnInit);
        element.Read("Delay", entry.delay);
        entries.push_back(entry);
    }
}

void OnEventAlterEnabled::Write(Stream& stream)
{
    // "Key" is not written back: Read folded it into keys, so after a round trip it lives inside
    // "Keys".
    stream.Write("Keys", keys);
    for (const ComponentEntry& entry : entries)
    {
        Stream element;
        stream.AppendArrayElement("Components", element);
        element.Write("Name", entry.name);
        element.Write("Is Enabled", entry.isEnabled);
        element.Write("Alter On Init", entry.alterOnInit);
        element.Write("Delay", entry.delay);
    }
}

void OnEventAlterEnabled::Initialize()
{
    AddListener(nullptr, &OnEventAlterEnabled::OnGenericEvent);
    ApplyStartState();
}

void OnEventAlterEnabled::ApplyStartState()
{
    Object* object = GetOwner();
    if (!object)
        return;
    bool remembered = false;
    if (SaveSystem* saves = EngineCore::GetInstance().GetSystem<SaveSystem>())
        for (const std::string& key : keys)
            remembered = remembered || saves->HasEventOccurred(key);

    // End states apply at once, delays ignored, without arming.
    for (ComponentEntry& entry : entries)
    {
        BaseComponent* target = object->GetComponent(entry.name);
        if (!target)
            continue;
        if (remembered)
        {
            target->enabled = entry.isEnabled;
            entry.done = true;
        }
        else if (entry.alterOnInit)
        {
            // For example, with isEnabled true the component starts disabled, and the event later
            // enables it.
            target->enabled = !entry.isEnabled;
        }
    }
}

void OnEventAlterEnabled::Update(float dt)
{
    if (!armed)
        return;
    timer += dt;

    // Disarms one update after the last entry fired: only when every entry was done before its check.
    Object* object = GetOwner();
    bool allDone = true;
    for (ComponentEntry& entry : entries)
    {
        if (entry.done)
            continue;
        allDone = false;
        // Example with delays 0 and 0.5 and dt 0.2. The first update (timer 0.2) applies entry 0
        // and entry 1 waits. The third update (timer 0.6) applies entry 1. The fourth update finds
        // all entries done and disarms.
        if (timer < entry.delay)
            continue;
        if (BaseComponent* target = object ? object->GetComponent(entry.name) : nullptr)
            target->enabled = entry.isEnabled;
        // Marked done even when the named component is missing, so a wrong name cannot keep the
        // behaviour armed forever.
        entry.done = true;
    }
    if (allDone)
        armed = false;
}

BaseComponent* OnEventAlterEnabled::Clone() const
{
    return new OnEventAlterEnabled(*this);
}

void OnEventAlterEnabled::DrawImGui()
{
    for (size_t i = 0; i < keys.size(); ++i)
    {
        // The "##" suffix gives each node its own ImGui ID while the label still shows "Keys".
        if (!ImGui::TreeNode(("Keys ##" + std::to_string(i)).c_str()))
            continue;
        InspectorTextField("Keys", keys[i]);
        ImGui::TreePop();
    }
    for (size_t i = 0; i < entries.size(); ++i)
    {
        ComponentEntry& entry = entries[i];
        if (!ImGui::TreeNode(("Component ##" + std::to_string(i)).c_str()))
            continue;
        InspectorTextField("Name", entry.name);
        ImGui::Checkbox("Is Enabled", &entry.isEnabled);
        InspectorFloatField("Delay", entry.delay);
        ImGui::TreePop();
    }
}

void OnEventAlterEnabled::OnGenericEvent(GenericEvent* event)
{
    for (const std::string& key : keys)
    {
        if (key != event->name)
            continue;
        for (ComponentEntry& entry : entries)
            entry.done = false;
        armed = true;
        // A second matching event during a run restarts every delay from zero and replays every
        // entry.
        timer = 0.0f;
    }
}
}
