// OnEventPlaySound: plays sounds on its object's audio emitter when its key arrives, each after its own
// delay. Every matching event plays the whole list again.
#pragma once

#include <string>
#include <vector>

#include "engine/BaseComponent.h"
#include "engine/EventListener.h"
#include "engine/GenericEvent.h"

namespace R37
{
class AudioAsset;

class OnEventPlaySound : public BaseBehavior, public EventListener
{
public:
    struct SoundEntry
    {
        const AudioAsset* sound = nullptr; // not owned: the audio library's; null plays nothing
        float delay = 0.0f;                // scaled seconds after the event
        bool done = false;                 // played (or tried) since the last event
    };

    OnEventPlaySound();
    ~OnEventPlaySound() override;

    void Read(Stream& stream) override;  // "Key", "Sounds": appended to those already listed
    void Write(Stream& stream) override; // "Key", "Sounds"; no sound is written as "NULL"
    void Initialize() override;
    void Update(float dt) override;
    BaseComponent* Clone() const override;
    void DrawImGui() override;

    void OnGenericEvent(GenericEvent* event);

    std::string key;
    bool armed = false;
    float timer = 0.0f;
    std::vector<SoundEntry> entries;

private:
    void Play(const SoundEntry& entry);
};
}
