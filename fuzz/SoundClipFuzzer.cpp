// Sound files as banks load them (WAV through SDL, Ogg Vorbis through libvorbisfile), and each clip
// that decodes through the mixer: once and looped, from its start and from its last frame, at a low, the
// game's and a high output rate, so a step may span the whole clip.
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/SoundClip.h"
#include "platform/SoundMixer.h"

using namespace R37::Platform;

namespace
{
void Mix(const SoundClip& clip, bool loop, double start, int outputRate)
{
    MixSound sound;
    sound.clip = &clip;
    sound.loop = loop;
    SoundWorld world;
    world.running = true;
    world.outputRate = outputRate;
    world.buses.assign(1, MixBus{});
    world.mixBuffer.assign(2 * 256, 0.0f);
    world.voices.assign(1, MixVoice{});
    MixVoice& voice = world.voices[0];
    voice.inUse = true;
    voice.sound = &sound;
    voice.clip = &clip;
    voice.loop = loop;
    voice.cursor = start;
    std::vector<int16_t> output(2 * 1024);
    MixInto(world, output.data(), output.size() / 2);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<unsigned char> bytes(data, data + size);
    SoundClip clip;
    std::string error;
    if (!DecodeSoundClip(bytes, clip, error))
        return 0;
    if (clip.rate < kMinSoundRate || clip.rate > kMaxSoundRate || clip.samples.size() != clip.frames * size_t(clip.channels))
        std::abort();
    for (float sample : clip.samples)
        if (!(sample >= -1.0f && sample <= 1.0f))
            std::abort();
    for (bool loop : {false, true})
        for (double start : {0.0, double(clip.frames) - 0.5})
            for (int outputRate : {8000, 44100, 192000})
                Mix(clip, loop, start, outputRate);
    return 0;
}
