// AudioSlider: the volume slider, a button effect. Using its button grabs the slider: the button stops
// reading input and "LEFT" and "RIGHT" step the master volume (auto-repeating while held) within 0 to 99;
// "INTERACT" lets go and selects the button again. The child "Knob" slides along the track and the child
// "Bar" fills it from its left end to the knob, both easing toward the volume.
//
// The track is the Bar's Transform as the slider starts: its translation x is the track's centre and its
// scale x the track's length. A slider without a "Knob" or "Bar" child (or without their Transforms)
// still sets the volume; what is missing is simply not moved.
#pragma once

#include "ui/BaseButtonEffect.h"

namespace R37
{
class AudioSliderKnob;
class BaseButton;
class WwiseAudio;

class AudioSlider : public BaseButtonEffect
{
public:
    AudioSlider();
    // Settings and the grab; links, track and display start over and are found again at Initialize.
    AudioSlider(const AudioSlider& other);
    ~AudioSlider() override;

    BaseComponent* Clone() const override { return new AudioSlider(*this); }
    // "Type" ("Master", "SFX", "Ambience" by first letter), "Increment Amount", "Delay", "Lerp Scale".
    void Read(Stream& stream) override;
    void Write(Stream& stream) override; // all but "Type"
    // Finds the sound system, the children and the track, and places the knob for the current volume.
    void Initialize() override;
    void Update(float dt) override;
    void OnSelect() override;
    void OnUnselect() override;
    void OnInteract() override; // the grab

    int volumeType = 0;          // 0 master, 1 sound effects, 2 ambience: all the one master volume
    float incrementAmount = 1.0f; // volume per step
    float delay = 0.1f;          // seconds between steps while an arrow is held
    float lerpScale = 1.0f;      // how fast the display closes on the volume, per second
    WwiseAudio* audio = nullptr; // not owned
    bool isGrabbed = false;
    Object* knob = nullptr;      // not owned: the child "Knob"
    Object* bar = nullptr;       // not owned: the child "Bar"
    float barCenterX = -1.0f;    // the track, from the bar's Transform at Initialize
    float barWidth = -1.0f;
    float repeatTimer = 0.0f;    // seconds to the next held step
    float fillFraction = 0.0f;   // shown position along the track, 0 to 1

private:
    BaseButton* Button() const;
    AudioSliderKnob* Knob() const;
    void PlaceKnobAndFill();
};
}
