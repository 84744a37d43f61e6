// DemoAudio: plays its sound through the object's AudioEmitter when M is pressed.
#pragma once

#include "engine/BaseComponent.h"

namespace R37
{
class AudioAsset;

class DemoAudio : public BaseBehavior
{
public:
    DemoAudio();
    ~DemoAudio() override;

    BaseComponent* Clone() const override;
    // "Sound": always replaces the sound, null when the library holds no such name (absent key included).
    void Read(Stream& stream) override;
    void Write(Stream& stream) override; // "Sound": the name, or "NULL"
    void Update(float dt) override;
    void DrawImGui() override;

    AudioAsset* sound = nullptr; // owned by the audio library; may be null
};
}
