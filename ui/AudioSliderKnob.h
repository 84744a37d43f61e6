// AudioSliderKnob: the handle of a volume slider, on the slider's child "Knob". It holds the knob's three
// looks and four effect combos; the AudioSlider of the parent plays them and shows the looks, the knob
// only runs the combos' cues every frame.
#pragma once

#include "engine/BaseComponent.h"
#include "engine/graphics/EffectCombo.h"

namespace R37
{
class SpriteSource;

class AudioSliderKnob : public BaseBehavior
{
public:
    AudioSliderKnob();
    // Looks shared, combos copied for the copy as owner.
    AudioSliderKnob(const AudioSliderKnob& other);
    ~AudioSliderKnob() override;

    BaseComponent* Clone() const override { return new AudioSliderKnob(*this); }
    // "Unselect Sprite", "Select Sprite", "Grab Sprite", then the four combos.
    void Read(Stream& stream) override;
    void Write(Stream& stream) override; // the four combos only
    void Update(float dt) override;
    void DrawImGui() override;

    // Not owned: the sprite-source library's; null shows nothing new.
    const SpriteSource* unselectSprite = nullptr;
    const SpriteSource* selectSprite = nullptr;
    const SpriteSource* grabSprite = nullptr;
    EffectCombo onSelect{"On Select", this};
    EffectCombo onUnselect{"On Unselect", this};
    EffectCombo onGrab{"On Grab", this};
    EffectCombo onUngrab{"On Ungrab", this};
};
}
