// PlayAudio: plays one sound on its object's first AudioEmitter when the object starts and pauses it when
// the object ends (destroyed, or its scene unloaded).
#pragma once

#include "engine/BaseComponent.h"

namespace R37
{
class AudioAsset;

class PlayAudio : public BaseBehavior
{
public:
    PlayAudio();
    ~PlayAudio() override;

    BaseComponent* Clone() const override;
    void Read(Stream& stream) override;  // "Audio"
    void Write(Stream& stream) override; // "Audio", "NULL" for none
    void Initialize() override;
    void Exit() override;
    void DrawImGui() override;

    AudioAsset* audio = nullptr; // not owned: the audio library's; null plays nothing
};
}
