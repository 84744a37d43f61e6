/*
 * Reads and writes the master volume held by WwiseAudio, going to the set-aside volume while the
 * window lacks focus.
 */
#include "ui/MasterVolume.h"

#include "engine/audio/WwiseAudio.h"
#include "platform/SoundEngine.h"

namespace R37
{
float ReadMasterVolume(const WwiseAudio* audio)
{
    // A missing sound system reads as silence.
    return audio ? audio->GetMasterVolume() : 0.0f;
}

void WriteMasterVolume(WwiseAudio* audio, float volume)
{
    if (!audio)
        return;
    if (!audio->isFocused)
    {
        audio->savedVolume = volume;
        return;
    }
    audio->volume = volume;
    Platform::SetSoundParameter("MASTER_VOLUME", volume); // ignored while the sound engine is not running
}
}
