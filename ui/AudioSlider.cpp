/*
 * Shows and changes the master volume as a button effect. Initialize finds the owner's "Knob" and
 * "Bar" children and records the bar's starting centre and width, which serve as the whole track
 * from then on, because PlaceKnobAndFill rewrites the bar's own position and scale every frame.
 * OnInteract grabs the slider. While it is grabbed, Update steps the volume with the LEFT and
 * RIGHT aliases and lets go on INTERACT. Every frame, fillFraction then eases toward the stored
 * volume, and the knob and bar are placed from it. The knob's AudioSliderKnob supplies the sound
 * and look for select, unselect, grab and ungrab.
 */
#include "ui/AudioSlider.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/AliasSystem.h"
#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/Stream.h"
#include "engine/TraceSystem.h"
#include "engine/Transform.h"
#include "engine/audio/WwiseAudio.h"
#include "ui/AudioSliderKnob.h"
#include "ui/BaseButton.h"
#include "ui/MasterVolume.h"

namespace R37
{
namespace
{
// The top of the volume scale, so a volume of 49.5 gives a fill of 0.5.
constexpr float kTopVolume = 99.0f;

Transform* TransformOf(Object* object)
{
    return object ? object->GetComponent<Transform>() : nullptr;
}
}

AudioSlider::AudioSlider() : BaseButtonEffect("AudioSlider") {}

// Only the settings and the grab state are copied; the child objects, the audio system, the bar
// measurements and the fill are set again by Initialize.
AudioSlider::AudioSlider(const AudioSlider& other)
    : BaseButtonEffect(other), volumeType(other.volumeType), incrementAmount(other.incrementAmount),
      delay(other.delay), lerpScale(other.lerpScale), isGrabbed(other.isGrabbed)
{
}

AudioSlider::~AudioSlider() = default;

void AudioSlider::Read(Stream& stream)
{
    std::string type;
    // Only the first letter counts, in either case, so "m..." and "M..." both give 0; an empty or
    // missing type keeps the current one.
    if (stream.Read("Type", type) && !type.empty())
    {
        switch (std::toupper(static_cast<unsigned char>(type[0])))
        {
        case 'M': volumeType = 0; break;
        case 'S': volumeType = 1; break;
        case 'A': volumeType = 2; break;
        default: break; // anything else keeps the type
        }
    }
    stream.Read("Increment Amount", incrementAmount);
    stream.Read("Delay", delay);
    stream.Read("Lerp Scale", lerpScale);
}

void AudioSlider::Write(Stream& stream)
{
    stream.Write("Increment Amount", incrementAmount);
    stream.Write("Delay", delay);
    stream.Write("Lerp Scale", lerpScale);
}

BaseButton* AudioSlider::Button() const
{
    Object* object = GetOwner();
    return object ? object->GetComponent<BaseButton>() : nullptr;
}

AudioSliderKnob* AudioSlider::Knob() const
{
    return knob ? knob->GetComponent<AudioSliderKnob>() : nullptr;
}

void AudioSlider::Initialize()
{
    audio = EngineCore::GetInstance().GetSystem<WwiseAudio>();
    Object* object = GetOwner();
    if (!object)
        return;
    // The children are looked up once here; objects added or renamed later are not seen.
    knob = object->GetChild("Knob");
    bar = object->GetChild("Bar");
    if (!TransformOf(knob))
        Trace(2) << "[AudioSlider] No child \"Knob\" with a Transform under \"" << object->name
                 << "\"; the volume is not shown.\n";
    if (Transform* track = TransformOf(bar))
    {
        // These are saved once, before PlaceKnobAndFill starts overwriting the bar's translation
        // and scale.
        barCenterX = track->translation.x;
        barWidth = track->scale.x;
    }
    else
    {
        Trace(2) << "[AudioSlider] No child \"Bar\" with a Transform under \"" << object->name
                 << "\"; the volume is not shown.\n";
    }
    // The fill starts at the current volume, so the first frame shows no easing.
    fillFraction = ReadMasterVolume(audio) / kTopVolume;
    PlaceKnobAndFill();
}

void AudioSlider::OnSelect()
{
    if (AudioSliderKnob* handle = Knob())
    {
        handle->onSelect.Play();
        ShowLook(knob, handle->selectSprite);
    }
}

void AudioSlider::OnUnselect()
{
    if (AudioSliderKnob* handle = Knob())
    {
        handle->onUnselect.Play();
        ShowLook(knob, handle->unselectSprite);
    }
}

void AudioSlider::OnInteract()
{
    if (BaseButton* button = Button())
        button->SetSelected(false);
    // The grab lasts until Update sees INTERACT while the button is not active.
    isGrabbed = true;
    if (AudioSliderKnob* handle = Knob())
    {
        handle->onGrab.Play();
        ShowLook(knob, handle->grabSprite);
    }
}

void AudioSlider::Update(float dt)
{
    AliasSystem* aliases = EngineCore::GetInstance().GetSystem<AliasSystem>();
    if (isGrabbed && aliases)
    {
        // Letting go does not end the update: a step pressed in the same frame still counts.
        BaseButton* button = Button();
        if (aliases->IsAliasTriggered("INTERACT") && button && !button->isActive)
        {
            button->SetSelected(true);
            isGrabbed = false;
            if (AudioSliderKnob* handle = Knob())
            {
                handle->onUngrab.Play();
                ShowLook(knob, handle->selectSprite);
            }
        }

        float value = ReadMasterVolume(audio);
        // A press steps at once; holding steps again every `delay` seconds after that.
        auto heldStep = [&](float direction) {
            repeatTimer -= dt;
            if (repeatTimer < 0.0f)
            {
                value += direction * incrementAmount;
                repeatTimer += delay;
            }
        };
        if (aliases->IsAliasTriggered("LEFT"))
            value -= incrementAmount;
        else if (aliases->IsAliasDown("LEFT"))
            heldStep(-1.0f);
        else if (aliases->IsAliasTriggered("RIGHT"))
            value += incrementAmount;
        else if (aliases->IsAliasDown("RIGHT"))
            heldStep(1.0f);
        else
            repeatTimer = delay;
        // Stepping past either end stops at 0 or 99.
        WriteMasterVolume(audio, std::clamp(value, 0.0f, kTopVolume));
    }

    const float target = ReadMasterVolume(audio) / kTopVolume;
    // The fill moves a share dt*lerpScale of the remaining gap each frame: with dt 0.016 and
    // lerpScale 10, that is 16%.
    fillFraction = std::clamp(fillFraction + (target - fillFraction) * dt * lerpScale, 0.0f, 1.0f);
    PlaceKnobAndFill();
}

void AudioSlider::PlaceKnobAndFill()
{
    Transform* track = TransformOf(bar);
    if (!track)
        return; // without the bar there is no track to place anything on
    // With a centre of 0, a width of 200 and a fill of 0.25, the left edge is -100, the knob sits
    // at -50 and the bar is centred at -75 and 50 wide, so its left edge stays at -100 and its y
    // becomes 0.
    const float left = barCenterX - barWidth * 0.5f;
    if (Transform* handle = TransformOf(knob))
    {
        handle->translation.x = left + barWidth * fillFraction;
        handle->isDirty = true;
    }
    track->translation = Vec2{left + barWidth * 0.5f * fillFraction, 0.0f};
    track->scale.x = barWidth * fillFraction;
    track->isDirty = true;
}
}
