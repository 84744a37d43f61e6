// WwiseAudio: the sound system. Starts our sound engine (platform/SoundEngine.h) stage by stage, loads
// "Init.bnk" and "Main.bnk" from "./Assets/Banks", turns the events listed in the banks' information
// file into audio assets, and each frame applies the focus mute and the pause parameter. It holds the
// master volume (0 to 99 on the slider) that the settings, the slider and the audio toggle use.
#pragma once

#include <string>

#include "engine/BaseSystem.h"
#include "engine/EventListener.h"
#include "platform/SoundFileIO.h"

namespace R37
{
class GenericEvent;

class WwiseAudio : public BaseSystem, public EventListener
{
public:
    WwiseAudio();
    ~WwiseAudio() override;

    void Read(Stream& stream) override; // "Soundbank Info"
    // Logs each start-up stage; the first failure leaves the game without sound.
    void Initialize() override;
    void Update(float dt) override;
    void Exit() override;

    // "Pause" and "Unpause"; other names are ignored.
    void OnPauseEvent(GenericEvent* event);
    // Makes one audio asset per name after an action in the "Main" bank, then seals the assets.
    void LoadSoundbankInfo();
    // The volume as the rest of the game reads it: the one set aside while the window has no focus.
    float GetMasterVolume() const { return isFocused ? volume : savedVolume; }

    Platform::SoundFileIO lowLevelIO;
    bool isPaused = false;
    bool isFocused = true;   // the window's focus as this system last saw it
    std::string bankInfoPath;
    float volume = 75.0f;    // 0 while the window has no focus
    float savedVolume = 0.0f; // the volume to restore when focus returns
};
}
