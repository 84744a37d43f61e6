#include "platform/SoundClip.h"

#include <cstdlib>
#include <cstring>

#include <SDL.h>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace R37::Platform
{
namespace
{
bool DecodeWav(const std::vector<unsigned char>& bytes, SoundClip& clip, std::string& error)
{
    SDL_AudioSpec wavFormat{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!SDL_LoadWAV_RW(source, 1, &wavFormat, &data, &length))
    {
        error = SDL_GetError();
        return false;
    }
    const int channels = wavFormat.channels >= 2 ? 2 : 1;
    SDL_AudioCVT convert;
    if (SDL_BuildAudioCVT(&convert, wavFormat.format, wavFormat.channels, wavFormat.freq, AUDIO_F32SYS,
                          static_cast<Uint8>(channels), wavFormat.freq) < 0)
    {
        error = SDL_GetError();
        SDL_FreeWAV(data);
        return false;
    }
    std::vector<Uint8> buffer(size_t(length) * size_t(convert.len_mult));
    if (length > 0)
        std::memcpy(buffer.data(), data, length);
    SDL_FreeWAV(data);
    convert.buf = buffer.data();
    convert.len = static_cast<int>(length);
    if (convert.needed && SDL_ConvertAudio(&convert) < 0)
    {
        error = SDL_GetError();
        return false;
    }
    const size_t converted = convert.needed ? size_t(convert.len_cvt) : size_t(length);
    clip.channels = channels;
    clip.rate = wavFormat.freq;
    clip.samples.resize(converted / sizeof(float));
    std::memcpy(clip.samples.data(), buffer.data(), clip.samples.size() * sizeof(float));
    clip.frames = clip.samples.size() / size_t(channels);
    return true;
}

bool DecodeOgg(const std::vector<unsigned char>& bytes, SoundClip& clip, std::string& error)
{
    int channels = 0;
    int rate = 0;
    short* decoded = nullptr;
    int frames = stb_vorbis_decode_memory(bytes.data(), static_cast<int>(bytes.size()), &channels, &rate,
                                          &decoded);
    if (frames < 0 || !decoded || channels < 1)
    {
        std::free(decoded);
        error = "not a readable Ogg Vorbis stream";
        return false;
    }
    clip.channels = channels >= 2 ? 2 : 1;
    clip.rate = rate;
    clip.frames = size_t(frames);
    clip.samples.resize(clip.frames * size_t(clip.channels));
    for (size_t frame = 0; frame < clip.frames; ++frame)
        for (int channel = 0; channel < clip.channels; ++channel)
            clip.samples[frame * size_t(clip.channels) + size_t(channel)] =
                float(decoded[frame * size_t(channels) + size_t(channel)]) / 32768.0f;
    std::free(decoded);
    return true;
}
}

bool DecodeSoundClip(const std::vector<unsigned char>& bytes, SoundClip& clip, std::string& error)
{
    clip = SoundClip{};
    bool decoded = false;
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0)
        decoded = DecodeWav(bytes, clip, error);
    else if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0)
        decoded = DecodeOgg(bytes, clip, error);
    else
        error = "neither a WAV nor an Ogg file";
    if (decoded && (clip.frames == 0 || clip.rate <= 0))
    {
        error = "no sound in the file";
        decoded = false;
    }
    return decoded;
}
}
