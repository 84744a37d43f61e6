/*
 * Stores the knob's three looks and four effect combos and reads them from data. Each frame the
 * knob only advances the combos' timed cues, and it lists the combos in the editor. When to play
 * them is decided elsewhere.
 */
#include "ui/AudioSliderKnob.h"

#include "engine/Stream.h"
#include "ui/BaseButtonEffect.h"

namespace R37
{
AudioSliderKnob::AudioSliderKnob() : BaseBehavior("AudioSliderKnob") {}

// Each combo is copied with the new knob as its owner, so its cues run for the copy. The look
// pointers are shared with the source knob.
AudioSliderKnob::AudioSliderKnob(const AudioSliderKnob& other)
    : BaseBehavior(other), unselectSprite(other.unselectSprite), selectSprite(other.selectSprite),
      grabSprite(other.grabSprite), onSelect(other.onSelect, this), onUnselect(other.onUnselect, this),
      onGrab(other.onGrab, this), onUngrab(other.onUngrab, this)
{
}

AudioSliderKnob::~AudioSliderKnob() = default;

void AudioSliderKnob::Read(Stream& stream)
{
    ReadLook(stream, "Unselect Sprite", unselectSprite);
    ReadLook(stream, "Select Sprite", selectSprite);
    ReadLook(stream, "Grab Sprite", grabSprite);
    onSelect.Read(stream);
    onUnselect.Read(stream);
    onGrab.Read(stream);
    onUngrab.Read(stream);
}

void AudioSliderKnob::Write(Stream& stream)
{
    onSelect.Write(stream);
    onUnselect.Write(stream);
    onGrab.Write(stream);
    onUngrab.Write(stream);
}

// Cues still pending from an earlier Play keep firing here whether or not the knob is selected or
// grabbed.
void AudioSliderKnob::Update(float dt)
{
    onSelect.Update(dt);
    onUnselect.Update(dt);
    onGrab.Update(dt);
    onUngrab.Update(dt);
}

void AudioSliderKnob::DrawImGui()
{
    onSelect.DrawImGui();
    onUnselect.DrawImGui();
    onGrab.DrawImGui();
    onUngrab.DrawImGui();
}
}
