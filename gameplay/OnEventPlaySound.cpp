/*
 * Plays a list of sounds through its object's AudioEmitter, each a delay after a generic event
 * named by its key. Read resolves each sound name through the audio asset library, and Write
 * stores the name back or a null. An event clears every entry's done mark and restarts the shared
 * timer. Each update plays every entry whose delay has passed, once, and disarms after a pass that
 * finds all entries done.
 */
#include "gameplay/OnEventPlaySound.h"

#include <imgui.h>

#include "engine/Object.h"
#include "engine/audio/AudioAsset.h"
#include "engine/audio/AudioEmitter.h"
#include "gameplay/DataLookups.h"
#include "gameplay/InspectorFields.h"

namespace R37
{
OnEventPlaySound::OnEventPlaySound() : BaseBehavior("OnEventPlaySound") {}

OnEventPlaySound::~OnEventPlaySound() = default;

void OnEventPlaySound::Read(Stream& stream)
{
    stream.Read("Key", key);
    Stream list;
    if (!ReadArray(stream, "Sounds", list))
        return;
    // The library is fetched once. Without it, every entry loads with no sound but keeps its
    // delay.
    auto* library = EngineCore::GetInstance().GetSystem<AssetLibrarySystem<AudioAsset>>();
    for (Stream& element : list)
    {
        SoundEntry entry;
        std::string soundName;
        // A name the banks do not provide leaves no sound; the asset loader logs its refusal. "NULL" is
        // what Write stores for no sound.
        if (element.Read("Sound Name", soundName) && soundName != "NULL" && library)
            entry.sound = library->GetAsset(soundName);
        element.Read("Delay", entry.delay);
        // Entries without a sound are still kept, so the list and its delays stay in data order.
        entries.push_back(entry);
    }
}

void OnEventPlaySound::Write(Stream& stream)
{
    stream.Write("Key", key);
    for (const SoundEntry& entry : entries)
    {
        Stream element;
        stream.AppendArrayElement("Sounds", element);
        if (entry.sound)
            element.Write("Sound Name", entry.sound->name);
        else
            element.WriteNull("Sound Name");
        element.Write("Delay", entry.delay);
    }
}

void OnEventPlaySound::Initialize()
{
    AddListener(nullptr, &OnEventPlaySound::OnGenericEvent);
}

void OnEventPlaySound::Update(float dt)
{
    if (!armed)
        return;
    timer += dt;

    // Disarms one update after the last entry played: only when every entry was done before its check.
    bool allDone = true;
    for (SoundEntry& entry : entries)
    {
        if (entry.done)
            continue;
        allDone = false;
        // Example with delays 0 and 1 and dt 0.5. The first update (timer 0.5) plays entry 0. The
        // second update (timer 1.0, not below 1) plays entry 1. The third update disarms.
        if (timer < entry.delay)
            continue;
        // The entry is marked before Play, so a soundless entry or a missing emitter still counts
        // as played and cannot keep the behaviour armed.
        entry.done = true;
        Play(entry);
    }
    if (allDone)
        armed = false;
}

void OnEventPlaySound::Play(const SoundEntry& entry)
{
    Object* object = GetOwner();
    if (!entry.sound || !object)
        return;
    if (AudioEmitter* emitter = object->GetComponent<AudioEmitter>())
        emitter->Play(entry.sound->name);
    else
        Trace(3) << "[On Event Play Sound] Emitter for {" << object->name << " " << object->id
                 << "} does not exist.\n";
}

BaseComponent* OnEventPlaySound::Clone() const
{
    OnEventPlaySound* copy = new OnEventPlaySound(*this);
    // The copy keeps all entries with their done marks, plus the armed state and timer; only name
    // and enabled are reset.
    copy->name = "OnEventPlaySound";
    copy->enabled = true;
    return copy;
}

void OnEventPlaySound::DrawImGui()
{
    InspectorTextField("Key", key);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        SoundEntry& entry = entries[i];
        if (!ImGui::TreeNode(("Sounds ##" + std::to_string(i)).c_str()))
            continue;
        ImGui::Text("Sound: %s", entry.sound ? entry.sound->name.c_str() : "NULL");
        InspectorFloatField("Delay", entry.delay);
        ImGui::TreePop();
    }
}

void OnEventPlaySound::OnGenericEvent(GenericEvent* event)
{
    if (event->name != key)
        return;
    // Clearing the marks makes every matching event play the list again, as the spawner does.
    for (SoundEntry& entry : entries)
        entry.done = false;
    armed = true;
    // An event during a run restarts the whole list from its first delay, replaying sounds that
    // had already played.
    timer = 0.0f;
}
}
