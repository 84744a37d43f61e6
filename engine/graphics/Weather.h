// Weather: a few independent layers (rain, wind...), each wandering at random between four strengths,
// None, Light, Normal and Heavy. A layer ramps its intensity towards its state's, holds it for a drawn
// time, then steps down, up or stays; it feeds its intensity to a particle emitter of its own and adds
// its colour to a shared overlay, the "WeatherTint" object made at Initialize.
// The wind effect of particle emitters reads the second layer of the weather on "Player"; the weather
// sound behaviour reads the strongest layer and the highest intensity. Sets no sound parameters itself.
// Depends on ObjectFactorySystem and the owner's ObjectManager for its objects, RandomNumberSystem for
// its draws. A weather is never written: it is content, not state.
#pragma once

#include <string>
#include <vector>

#include "engine/BaseComponent.h"
#include "engine/MathTypes.h"

namespace R37
{
class Object;
class ParticleEmitter;

// One layer.
class WeatherNode
{
public:
    enum State : int
    {
        None = 0,
        Light = 1,
        Normal = 2,
        Heavy = 3
    };

    void Read(Stream& stream);
    // Ramp, or hold and decide; runs the layer's emitter either way.
    void Update(float dt);

    std::string name;                      // reported to the audio: "Rain", "Wind"
    int state = None;
    float stateIntensity[4] = {0, 0, 0, 0}; // None's is always 0
    float intensity = 0.0f;
    float targetIntensity = 0.0f;
    float intensityRate = 0.0f; // change of intensity per second
    bool isRunning = false;     // a layer that is not running is held at None
    Color tint;                 // added to the overlay, weighted by the layer's log intensity
    float tintChangeScalar = 1.0f;
    float tintScalar = 1.0f;
    float alpha = 0.0f;         // overlay opacity factor; 0 or less: the layer does not tint
    bool changing = false;      // ramping
    Vec2 durationRange[4];      // seconds each state is held, drawn between the two numbers
    float duration = 0.0f;
    float durationTimer = 0.0f;
    Vec2 changeRange[4];        // (chance to step down, chance to step up) when a hold ends
    bool hasParticles = false;
    std::string particleFilename; // archetype of the layer's particle object
    ParticleEmitter* emitter = nullptr; // not owned: the particle object's, which its manager owns
    Vec2 particleOffset;                // emitter position relative to the overlay
};

class Weather : public BaseComponent
{
public:
    Weather();
    Weather(const Weather& other); // every layer restarts at None
    ~Weather() override;

    BaseComponent* Clone() const override { return new Weather(*this); }
    // "Is Running" and "Weather Nodes"; layers are appended, so a second block adds more.
    void Read(Stream& stream) override;
    void Initialize() override;
    void Update(float dt) override;
    void DrawImGui() override;

    // The first layer with the highest intensity above 0; "" when none is above 0.
    std::string GetStrongestNodeName() const;
    // The highest intensity, or 0 when none is above 0.
    float GetMaxIntensity() const;

    bool isRunning = false; // shown in the inspector; the layers run whatever its value
    Object* tintObject = nullptr; // the overlay; owned by the object manager, a child of ours
    std::vector<WeatherNode> nodes;

private:
    // The archetype as a child of our object, in our object's manager; null when it cannot be made.
    Object* MakeChild(const std::string& archetypeName);
};
}
