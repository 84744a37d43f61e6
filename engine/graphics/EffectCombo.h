// EffectCombo: feedback for a moment of play. A named list of alternative effects; Play draws one at
// random, and the owner's every-frame Update fires its cues (archetype spawns, sounds, controller
// vibrations, one command animation, events) each once its own delay has passed. Held by value in the
// components that play it; the holder is the owner and supplies position, sound emitter and animator.
#pragma once

#include <string>
#include <vector>

#include "engine/EngineBaseClass.h"
#include "engine/MathTypes.h"

namespace R37
{
class AudioAsset;
class BaseComponent;
class CommandAnimationAsset;

class EffectCombo : public EngineBaseClass
{
public:
    struct ArchetypeSpawn
    {
        std::string name = "NULL";
        Vec2 offset;
        float delay = 0.0f;
        bool done = false;
    };
    struct SoundCue
    {
        const AudioAsset* sound = nullptr; // not owned: the audio library's
        float delay = 0.0f;
        bool done = false;
    };
    struct VibrationCue
    {
        float left = 0.0f;  // motor speeds, 0 to 1
        float right = 0.0f;
        float duration = 0.0f;
        float delay = 0.0f;
        bool done = false;
    };
    struct AnimationCue
    {
        const CommandAnimationAsset* animation = nullptr; // not owned: the animation library's
        bool isLooping = false;
        float delay = 0.0f;
        bool done = false;
    };
    struct EventCue
    {
        std::string key = "NULL";
        float delay = 0.0f;
        bool done = false;
    };
    struct Effect
    {
        std::vector<ArchetypeSpawn> archetypes;
        std::vector<SoundCue> sounds;
        std::vector<VibrationCue> vibrations;
        AnimationCue animation;
        std::vector<EventCue> events;
    };

    EffectCombo(const std::string& key, BaseComponent* owner);
    // Copy for a new owner (component copies and clones): nothing chosen.
    EffectCombo(const EffectCombo& other, BaseComponent* newOwner);
    // Plain copy (animation commands): same owner, nothing chosen.
    EffectCombo(const EffectCombo& other);
    // Settings only: the key, playing flag, timer and effects; identity and owner stay, the choice is cleared.
    EffectCombo& operator=(const EffectCombo& other);
    ~EffectCombo() override;

    // Appends the effects under the key; never clears what is there.
    void Read(Stream& stream) override;
    void Write(Stream& stream) override;
    void Update(float dt) override;
    void DrawImGui() override;

    // Draws one effect and restarts its cues; nothing when there are no effects.
    void Play();

    std::string key;                   // JSON key and inspector label
    BaseComponent* comboOwner = nullptr; // not owned; may be null (combos inside animation commands)
    bool playing = false;
    float timer = 0.0f;                // seconds since the last Play
    std::vector<Effect> effects;
    int chosen = -1;                   // index into effects; an index so copies never point into another list

private:
    void FireArchetypes(Effect& effect, Vec2 ownerPosition, bool& allFired);
    void FireSounds(Effect& effect, bool& allFired);
    void FireVibrations(Effect& effect, bool& allFired);
    void FireAnimation(Effect& effect, bool& allFired);
    void FireEvents(Effect& effect, bool& allFired);
};
}
