// The toggle buttons: each flips one setting held by another system after "Delay" and shows the
// setting on its button through four looks (on, selected on, off, selected off). The looks follow the
// setting whoever changes it (the settings save, a cheat, the toggle itself), one update later.
//
//   ToggleAudioButton          the master volume of WwiseAudio is not 0; flips between 0 and 100
//   ToggleFullscreenButton     PlatformSystem's full screen
//   ToggleShaderMotionButton   "Shader Motion" of the graphics back end
//   ToggleVibrationButton      "Vibration Enabled" of ControllerInputSystem; off also stops the motors
//
// Put the toggle before the BaseButton on its object: the toggle's Initialize sets the button's looks
// from the setting, and the button's Initialize then shows the right one.
#pragma once

#include <string>

#include "ui/BaseButtonEffect.h"

namespace R37
{
class BaseButton;

class ToggleButton : public BaseButtonEffect
{
public:
    // lookKeys: the JSON keys of onSprite, selectedOnSprite, offSprite, selectedOffSprite, in that order.
    ToggleButton(const std::string& componentName, const char* const (&lookKeys)[4]);
    ~ToggleButton() override;

    void Read(Stream& stream) override;  // "Delay" and the four look keys
    void Write(Stream& stream) override; // "Delay" only
    // Reads the setting and gives the button the looks of that state; the picture shown stays.
    void Initialize() override;
    // The looks follow a changed setting, then the delayed flip.
    void Update(float dt) override;
    void OnInteract() override;

    // The setting as it is now; false without the system that holds it.
    virtual bool ReadSetting() const = 0;
    // Flips the setting where it is held.
    virtual void FlipSetting() = 0;

    float delay = 0.0f;       // seconds
    float delayTimer = -1.0f; // -1: idle
    bool isOn = false;        // the setting as last shown
    // Not owned: the sprite-source library's. A null look leaves the button's look for that state as it is.
    const SpriteSource* onSprite = nullptr;
    const SpriteSource* selectedOnSprite = nullptr;
    const SpriteSource* offSprite = nullptr;
    const SpriteSource* selectedOffSprite = nullptr;

private:
    // The looks of the state isOn into the object's first BaseButton; null without one.
    BaseButton* GiveLooks();

    const char* const* lookKeys; // four static strings
};

class ToggleAudioButton : public ToggleButton
{
public:
    ToggleAudioButton();
    BaseComponent* Clone() const override { return new ToggleAudioButton(*this); }
    bool ReadSetting() const override;
    // 0 becomes 100 (one above the slider's top, so the slider shows it full), anything else 0.
    void FlipSetting() override;
};

class ToggleFullscreenButton : public ToggleButton
{
public:
    ToggleFullscreenButton();
    BaseComponent* Clone() const override { return new ToggleFullscreenButton(*this); }
    bool ReadSetting() const override;
    void FlipSetting() override;
};

class ToggleShaderMotionButton : public ToggleButton
{
public:
    ToggleShaderMotionButton();
    BaseComponent* Clone() const override { return new ToggleShaderMotionButton(*this); }
    bool ReadSetting() const override;
    void FlipSetting() override;
};

class ToggleVibrationButton : public ToggleButton
{
public:
    ToggleVibrationButton();
    BaseComponent* Clone() const override { return new ToggleVibrationButton(*this); }
    bool ReadSetting() const override;
    void FlipSetting() override;
};
}
