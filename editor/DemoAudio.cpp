/*
 * Keeps one sound, saved by its name and looked up again in the audio asset library when read. On
 * Update it needs input, an owner and a sound, and M must have just been pressed. It then hands
 * the sound's name to the owner's emitter, or logs at trace level 3 when the owner has none.
 */
#include "editor/DemoAudio.h"

#include <imgui.h>

#include "engine/AssetLibrarySystem.h"
#include "engine/EngineCore.h"
#include "engine/InputSystem.h"
#include "engine/Object.h"
#include "engine/Stream.h"
#include "engine/TraceSystem.h"
#include "engine/audio/AudioAsset.h"
#include "engine/audio/AudioEmitter.h"

namespace R37
{
DemoAudio::DemoAudio() : BaseBehavior("DemoAudio") {}

DemoAudio::~DemoAudio() = default;

BaseComponent* DemoAudio::Clone() const
{
    return new DemoAudio(*this);
}

void DemoAudio::Read(Stream& stream)
{
    std::string soundName;
    stream.Read("Sound", soundName);
    // If no library is registered, the sound is left null, as it is for an unknown name.
    auto* library = EngineCore::GetInstance().GetSystem<AssetLibrarySystem<AudioAsset>>();
    sound = library ? library->GetAsset(soundName) : nullptr;
}

void DemoAudio::Write(Stream& stream)
{
    if (sound)
        stream.Write("Sound", sound->name);
    else
        stream.WriteNull("Sound");
}

void DemoAudio::Update(float)
{
    InputSystem* input = EngineCore::GetInstance().GetSystem<InputSystem>();
    Object* object = GetOwner();
    // When the sound is null, nothing is played and nothing is logged, so a DemoAudio with no
    // sound set stays silent.
    if (!input || !object || !sound || !input->IsKeyTriggered('M'))
        return;
    // Play is given the asset's name rather than the asset pointer.
    if (AudioEmitter* emitter = object->GetComponent<AudioEmitter>())
        emitter->Play(sound->name);
    else
        Trace(3) << "[On Event Play Sound] Emitter for {" << object->name << " " << object->id
                 << "} does not exist.\n";
}

void DemoAudio::DrawImGui()
{
    ImGui::Text("Sound: %s", sound ? sound->name.c_str() : "NULL");
}
}
