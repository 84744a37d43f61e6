/*
 * Makes the owning object audible as its own sound-engine game object, keyed by this component's
 * id. Initialize registers it and sends its position. Play and Pause look the sound up in the
 * audio asset library, check that the banks provide that action, and hand over to EmitterTrigger.
 * EmitterTrigger builds the upper-case event name, sends the current position and posts the event.
 * UpdatePosition takes the position from the current scene's "Player" object or from the owner,
 * and SetPosition turns that Transform into the sound engine's transform. Play retries
 * registration if Initialize failed, and Exit unregisters only after Initialize has run.
 */
#include "engine/audio/AudioEmitter.h"

#include <cctype>
#include <cmath>

#include <imgui.h>

#include "engine/AssetLibrarySystem.h"
#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/SceneSystem.h"
#include "engine/Stream.h"
#include "engine/TraceSystem.h"
#include "engine/Transform.h"
#include "engine/audio/AudioAsset.h"
#include "platform/SoundEngine.h"

namespace R37
{
using namespace Platform;

namespace
{
// Slightly below pi/180, as the sound code has always turned degrees.
constexpr float kSoundDegreesToRadians = 0.01745328f;
// Event names travel in a buffer of 255 characters with its terminator.
constexpr size_t kMaxEventCharacters = 254;

// Null when the asset library system is absent or it has no asset of that name.
AudioAsset* FindAsset(const std::string& soundName)
{
    auto* library = EngineCore::GetInstance().GetSystem<AssetLibrarySystem<AudioAsset>>();
    return library ? library->GetAsset(soundName) : nullptr;
}

// Upper case byte by byte, cut after 254 UTF-8 characters.
std::string EventName(const std::string& action, const std::string& soundName)
{
    // Example: "play" and "Rain" give "play_Rain", and the loop below makes it "PLAY_RAIN".
    std::string text = action + "_" + soundName;
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so only lead bytes are counted.
        // The cut falls at the lead byte of character 255, which never splits a character.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && ++characters > kMaxEventCharacters)
        {
            text.resize(i);
            break;
        }
        text[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    }
    return text;
}
}

AudioEmitter::AudioEmitter() : BaseComponent("AudioEmitter") {}

// registrationTried keeps its default of false, so the copy's Exit does nothing unless its own
// Initialize ran. The copied gameObjectId is replaced there.
AudioEmitter::AudioEmitter(const AudioEmitter& other)
    : BaseComponent(other), isDefaultListener(other.isDefaultListener),
      samePositionAsPlayer(other.samePositionAsPlayer), isRegistered(false), gameObjectId(other.gameObjectId)
{
}

AudioEmitter::~AudioEmitter() = default;

std::string AudioEmitter::OwnerName() const
{
    Object* object = GetOwner();
    return object ? object->name : std::string();
}

void AudioEmitter::Read(Stream& stream)
{
    stream.Read("Is Default Listener", isDefaultListener);
    stream.Read("Same Position As Player", samePositionAsPlayer);
}

void AudioEmitter::Write(Stream& stream)
{
    stream.Write("Is Default Listener", isDefaultListener);
    stream.Write("Same Position As Player", samePositionAsPlayer);
}

void AudioEmitter::Initialize()
{
    // Play calls this again after a failure, and this return keeps a registered emitter from
    // registering twice.
    if (isRegistered)
        return;
    registrationTried = true;
    // The key is the component's id, not the object's, so two emitters on one object are two sound
    // objects.
    gameObjectId = id;
    if (RegisterSoundObject(gameObjectId) != SoundResult::Success)
    {
        Trace(3) << "[AudioEmitter] Init: Unable to register game object {" << OwnerName() << "}.\n";
        return;
    }
    isRegistered = true;
    Trace(1) << "[AudioEmitter] Init: Registered game object {" << OwnerName() << " " << gameObjectId << "}.\n";
    // The default listener is also made the spatial listener.
    if (isDefaultListener)
    {
        SetDefaultSoundListener(gameObjectId);
        RegisterSpatialListener(gameObjectId);
    }
    // Sends an initial position so the object has a place before its first event.
    UpdatePosition();
}

void AudioEmitter::Update(float)
{
    // Only the listener is moved every frame. Other emitters send their position at each post.
    if (isDefaultListener)
        UpdatePosition();
}

void AudioEmitter::Exit()
{
    // Emitters that were never initialized, such as a cached archetype's, have nothing to give
    // back.
    if (!registrationTried)
        return;
    if (UnregisterSoundObject(id) == SoundResult::Success)
        Trace(1) << "[AudioEmitter] Exit: Unregistered {" << OwnerName() << " " << id << "}.\n";
    else
        Trace(3) << "[AudioEmitter] Exit: Unable to unregister {" << OwnerName() << " " << id << "}.\n";
}

void AudioEmitter::DrawImGui()
{
    // ImGui hides the text after "##" and uses it only for the widget ID, so emitters on different
    // components keep separate checkboxes under the same label.
    const std::string suffix = "##" + std::to_string(id);
    ImGui::Checkbox(("Is Default Listener" + suffix).c_str(), &isDefaultListener);
    ImGui::Checkbox(("Same Position As Player" + suffix).c_str(), &samePositionAsPlayer);
}

void AudioEmitter::Play(const std::string& soundName)
{
    // Registration may have failed at Initialize, or Initialize may not have run yet, so this
    // tries once more before posting.
    if (!isRegistered)
    {
        Initialize();
        if (!isRegistered)
        {
            Trace(2) << "[AudioEmitter] Play: Audio event {" << soundName
                     << "} unable to be registered with Wwise and cannot be played.\n";
            return;
        }
    }
    AudioAsset* asset = FindAsset(soundName);
    // Posts only if the asset exists and the banks list a PLAY_ event for it.
    if (asset && asset->Supports(AudioAsset::ActionPlay))
        EmitterTrigger("play", soundName);
    else
        Trace(2) << "[AudioEmitter] Play: Audio event {" << soundName << "} cannot be played.\n";
}

void AudioEmitter::Pause(const std::string& soundName)
{
    AudioAsset* asset = FindAsset(soundName);
    // Unlike Play, this does not check registration. It relies on the asset check alone.
    if (asset && asset->Supports(AudioAsset::ActionPause))
        EmitterTrigger("pause", soundName);
    else
        Trace(2) << "[AudioEmitter] Play: Audio event {" << soundName << "} cannot be paused.\n";
}

void AudioEmitter::EmitterTrigger(const std::string& action, const std::string& soundName)
{
    const std::string eventName = EventName(action, soundName);
    // Sends the position first so the event starts where the object is now.
    UpdatePosition();
    PostSoundEvent(eventName, gameObjectId); // the playing identifier is not needed
    Trace(1) << "[AudioEmitter] EmitterTrigger: Begining to " << action << " {" << soundName << "}.\n";
}

void AudioEmitter::UpdatePosition()
{
    Object* source = nullptr;
    if (samePositionAsPlayer)
    {
        // The player is found by name in the current scene. Without a scene or such an object, no
        // position is sent.
        SceneSystem* scenes = EngineCore::GetInstance().GetSystem<SceneSystem>();
        if (scenes && scenes->current)
            source = scenes->current->manager.FindObject("Player");
    }
    else
    {
        source = GetOwner();
    }
    if (!source)
        return;
    if (Transform* transform = source->GetComponent<Transform>())
        SetPosition(*transform);
}

void AudioEmitter::SetPosition(const Transform& transform)
{
    const Vec2 translation = transform.GetWorldTranslation(false, false);
    // Example: at 0 degrees top is (0, 1, 0), and at 90 degrees it is about (1, 0, 0). Front stays
    // fixed along +z.
    const float angle = transform.GetWorldRotation() * kSoundDegreesToRadians;
    SoundTransform placed;
    placed.front = SoundVector{0.0f, 0.0f, 1.0f};
    placed.top = SoundVector{std::sin(angle), std::cos(angle), 0.0f};
    placed.position = SoundVector{translation.x, translation.y, 0.0f};
    SetSoundObjectTransform(gameObjectId, placed);
}
}
