// AudioEmitter: makes its object audible. Each emitter is its own game object in the sound engine,
// keyed by the emitter component's identifier (not the object's), registered at Initialize and removed
// at Exit. It plays and pauses sounds by name, and may be the one listener.
// Positions are sent at Initialize and with every post; only the listener follows its object each frame.
#pragma once

#include <cstdint>
#include <string>

#include "engine/BaseComponent.h"

namespace R37
{
class Transform;

class AudioEmitter : public BaseComponent
{
public:
    AudioEmitter();
    // Copies the two settings; the copy starts unregistered and takes its own game object at Initialize.
    AudioEmitter(const AudioEmitter& other);
    ~AudioEmitter() override;

    BaseComponent* Clone() const override { return new AudioEmitter(*this); }
    void Read(Stream& stream) override;  // "Is Default Listener", "Same Position As Player"
    void Write(Stream& stream) override;
    void Initialize() override;
    void Update(float dt) override;
    void Exit() override;
    void DrawImGui() override;

    // Posts PLAY_<NAME> when the banks provide it; registers first if needed.
    void Play(const std::string& soundName);
    // Posts PAUSE_<NAME> when the banks provide it.
    void Pause(const std::string& soundName);
    // Posts action + "_" + name in upper case on this emitter, after sending its position.
    void EmitterTrigger(const std::string& action, const std::string& soundName);
    // From the "Player" object of the current scene or from the own object, when it has a Transform.
    void UpdatePosition();
    void SetPosition(const Transform& transform);

    bool isDefaultListener = false;
    bool samePositionAsPlayer = false;
    bool isRegistered = false; // stays set after Exit
    // An emitter that never started (a cached archetype's) has no game object to give back at Exit.
    bool registrationTried = false;
    uint64_t gameObjectId = 0;

private:
    std::string OwnerName() const;
};
}
