/*
 * Holds one audio asset found by name in the audio AssetLibrarySystem. Initialize plays it by name
 * on the owner's AudioEmitter, tracing a level-3 message if the owner has none. Exit pauses it on
 * the same emitter.
 */
#include "gameplay/PlayAudio.h"

#include <imgui.h>

#include "engine/AssetLibrarySystem.h"
#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/Stream.h"
#include "engine/TraceSystem.h"
#include "engine/audio/AudioAsset.h"
#include "engine/audio/AudioEmitter.h"

namespace R37
{
PlayAudio::PlayAudio() : BaseBehavior("PlayAudio") {}

PlayAudio::~PlayAudio() = default;

BaseComponent* PlayAudio::Clone() const
{
    PlayAudio* copy = new PlayAudio(*this);
    copy->name = "PlayAudio";
    copy->enabled = true;
    return copy;
}

void PlayAudio::Read(Stream& stream)
{
    // Looked up even without the key: the library then refuses the empty name and says so. "NULL" is
    // what Write stores for no audio, so it is not looked up.
    std::string soundName;
    stream.Read("Audio", soundName);
    if (soundName == "NULL")
    {
        audio = nullptr;
        return;
    }
    auto* library = EngineCore::GetInstance().GetSystem<AssetLibrarySystem<AudioAsset>>();
    AudioAsset* found = library ? library->GetAsset(soundName) : nullptr;
    // An empty name leaves audio null whatever the library returned.
    audio = soundName.empty() ? nullptr : found;
}

void PlayAudio::Write(Stream& stream)
{
    if (audio)
        stream.Write("Audio", audio->name);
    else
        stream.WriteNull("Audio");
}

void PlayAudio::Initialize()
{
    Object* object = GetOwner();
    if (!audio || !object)
        return;
    // The emitter is asked for the sound by the asset's name.
    if (AudioEmitter* emitter = object->GetComponent<AudioEmitter>())
        emitter->Play(audio->name);
    else
        Trace(3) << "[On Event Play Sound] Emitter for {" << object->name << " " << object->id
                 << "} does not exist.\n";
}

void PlayAudio::Exit()
{
    Object* object = GetOwner();
    if (!audio || !object)
        return;
    // A missing emitter is silent here, unlike in Initialize.
    if (AudioEmitter* emitter = object->GetComponent<AudioEmitter>())
        emitter->Pause(audio->name);
}

void PlayAudio::DrawImGui()
{
    ImGui::Text("Audio: %s", audio ? audio->name.c_str() : "NULL");
}
}
