#include "platform/SoundClip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include "platform/StopRequest.h"

namespace R37::Platform
{
namespace
{
// Float files may hold anything, NaN included, and one NaN in a mix silences everything mixed with it.
float CleanSample(float sample)
{
    return std::isfinite(sample) ? std::clamp(sample, -1.0f, 1.0f) : 0.0f;
}

bool RateAccepted(long rate, std::string& error)
{
    if (rate >= kMinSoundRate && rate <= kMaxSoundRate)
        return true;
    error = "sample rate " + std::to_string(rate) + " Hz outside " + std::to_string(kMinSoundRate) + " to " +
            std::to_string(kMaxSoundRate) + " Hz";
    return false;
}

std::string TooLong(size_t maxSamples)
{
    return "decodes to more than the " + std::to_string(maxSamples) + " samples of sound left to hold";
}

// SDL allocates a chunk's declared length before reading it, so a few bytes claiming a 4 GB chunk cost
// 4 GB. A chunk running past the end of the file is cut to the bytes there (SDL then keeps the whole
// frames of a cut data chunk, as it would have anyway). The bytes to decode: the file itself when no
// chunk runs past its end, else `cut`, its copy with that chunk cut (a long file is not copied for nothing).
const std::vector<unsigned char>& CutChunksToFile(const std::vector<unsigned char>& bytes,
                                                  std::vector<unsigned char>& cut)
{
    size_t at = 12; // after "RIFF", the size and "WAVE"
    while (at + 8 <= bytes.size())
    {
        uint32_t length = 0;
        std::memcpy(&length, bytes.data() + at + 4, 4);
        length = SDL_SwapLE32(length);
        const size_t left = bytes.size() - (at + 8);
        if (length > left)
        {
            cut = bytes;
            const uint32_t shorter = SDL_SwapLE32(static_cast<uint32_t>(left));
            std::memcpy(cut.data() + at + 4, &shorter, 4);
            return cut;
        }
        at += 8 + size_t(length) + (length & 1);
    }
    return bytes;
}

bool Stopped(StopPoll* stop, std::string& error)
{
    if (!stop || !stop->Requested())
        return false;
    error = "stopped: the game is stopping";
    return true;
}

uint16_t Le16(const unsigned char* bytes)
{
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

uint32_t Le32(const unsigned char* bytes)
{
    return static_cast<uint32_t>(Le16(bytes)) | static_cast<uint32_t>(Le16(bytes + 2)) << 16;
}

// SDL allocates the whole decoded sound before anything can be checked, four times the file for ADPCM:
// how long it is comes from the header first, read as SDL reads it (the first "fmt " chunk, the first
// "data" chunk, chunks padded to an even length). False, with the reason, when the rate is refused or
// the sound is longer than a clip of maxSamples; a header SDL will refuse anyway is left to SDL.
bool WavHeaderAccepted(const std::vector<unsigned char>& bytes, size_t maxSamples, std::string& error)
{
    const unsigned char* format = nullptr;
    size_t formatLength = 0;
    size_t dataLength = 0;
    bool hasData = false;
    for (size_t at = 12; at + 8 <= bytes.size() && !hasData;)
    {
        const size_t length = Le32(&bytes[at + 4]);
        const size_t held = std::min(length, bytes.size() - (at + 8));
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && !format)
        {
            format = &bytes[at + 8];
            formatLength = held;
        }
        else if (std::memcmp(&bytes[at], "data", 4) == 0)
        {
            hasData = true;
            dataLength = held;
        }
        at += 8 + length + (length & 1);
    }
    if (!format || formatLength < 16 || !hasData)
        return true;
    uint16_t tag = Le16(format);
    const size_t channels = Le16(format + 2);
    const uint32_t rate = Le32(format + 4);
    const size_t blockAlign = Le16(format + 12);
    const size_t bits = Le16(format + 14);
    if (tag == 0xFFFE && formatLength >= 26) // extensible: the format is the start of its sub-format
        tag = Le16(format + 24);
    if (channels == 0 || blockAlign == 0)
        return true;
    size_t frames = dataLength / blockAlign;
    size_t sampleBytes = 0; // a decoded sample, as SDL hands it over
    switch (tag)
    {
    case 1: // PCM; 24-bit samples become 32-bit
        sampleBytes = bits == 24 ? 4 : bits / 8;
        break;
    case 3: // IEEE float
        sampleBytes = 4;
        break;
    case 6: // A-law
    case 7: // mu-law
        sampleBytes = 2;
        break;
    case 2:    // Microsoft ADPCM
    case 0x11: // IMA ADPCM
    {
        if (bits == 0)
            return true;
        // Frames a block holds: as the header says, or as many as its bits carry when it says 0. A last
        // block cut short may still give up to a whole block's frames.
        size_t perBlock = formatLength >= 20 ? Le16(format + 18) : 0;
        if (perBlock == 0)
            perBlock = blockAlign * 8 / (bits * channels) + 2;
        frames = (frames + (dataLength % blockAlign > 0 ? 1 : 0)) * perBlock;
        sampleBytes = 2;
        break;
    }
    default:
        return true;
    }
    if (!RateAccepted(static_cast<long>(rate), error))
        return false;
    // What the clip keeps (two channels at most), and what SDL holds on the way (every channel).
    const size_t kept = std::min<size_t>(channels, 2);
    if (frames > maxSamples / kept ||
        frames * channels > maxSamples * sizeof(float) / std::max<size_t>(sampleBytes, 1))
    {
        error = TooLong(maxSamples);
        return false;
    }
    return true;
}

bool DecodeWav(const std::vector<unsigned char>& original, SoundClip& clip, std::string& error, size_t maxSamples,
               StopPoll* stop)
{
    if (original.size() > size_t(INT32_MAX))
    {
        error = "file too large";
        return false;
    }
    std::vector<unsigned char> cut;
    const std::vector<unsigned char>& bytes = CutChunksToFile(original, cut);
    if (!WavHeaderAccepted(bytes, maxSamples, error))
        return false;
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
    const size_t frameBytes = size_t(SDL_AUDIO_BITSIZE(wavFormat.format) / 8) * wavFormat.channels;
    const bool tooLong = frameBytes == 0 || size_t(length) / frameBytes > maxSamples / size_t(channels);
    if (!RateAccepted(wavFormat.freq, error) || tooLong || Stopped(stop, error))
    {
        if (tooLong)
            error = TooLong(maxSamples);
        SDL_FreeWAV(data);
        return false;
    }
    SDL_AudioCVT convert;
    if (SDL_BuildAudioCVT(&convert, wavFormat.format, wavFormat.channels, wavFormat.freq, AUDIO_F32SYS,
                          static_cast<Uint8>(channels), wavFormat.freq) < 0)
    {
        error = SDL_GetError();
        SDL_FreeWAV(data);
        return false;
    }
    // Converted where it ends up: a clip at the limit is hundreds of megabytes, each copy of it a second.
    std::vector<float>& samples = clip.samples;
    samples.resize((size_t(length) * size_t(convert.len_mult) + sizeof(float) - 1) / sizeof(float));
    if (length > 0)
        std::memcpy(samples.data(), data, length);
    SDL_FreeWAV(data);
    convert.buf = reinterpret_cast<Uint8*>(samples.data());
    convert.len = static_cast<int>(length);
    if (Stopped(stop, error))
        return false;
    if (convert.needed && SDL_ConvertAudio(&convert) < 0)
    {
        error = SDL_GetError();
        return false;
    }
    const size_t converted = convert.needed ? size_t(convert.len_cvt) : size_t(length);
    clip.channels = channels;
    clip.rate = wavFormat.freq;
    samples.resize(converted / sizeof(float));
    for (float& sample : samples)
        sample = CleanSample(sample);
    clip.frames = samples.size() / size_t(channels);
    samples.resize(clip.frames * size_t(channels)); // a data chunk may end inside a frame
    samples.shrink_to_fit(); // what is held is what the bound counts
    return !Stopped(stop, error);
}

// The bytes being read by vorbisfile, which pulls through the callbacks below.
struct OggSource
{
    const std::vector<unsigned char>* bytes = nullptr;
    size_t position = 0;
};

size_t ReadOgg(void* target, size_t size, size_t count, void* source)
{
    OggSource& ogg = *static_cast<OggSource*>(source);
    if (size == 0)
        return 0;
    const size_t items = std::min(count, (ogg.bytes->size() - ogg.position) / size);
    std::memcpy(target, ogg.bytes->data() + ogg.position, items * size);
    ogg.position += items * size;
    return items;
}

int SeekOgg(void* source, ogg_int64_t offset, int whence)
{
    OggSource& ogg = *static_cast<OggSource*>(source);
    const ogg_int64_t size = static_cast<ogg_int64_t>(ogg.bytes->size());
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<ogg_int64_t>(ogg.position);
    else if (whence == SEEK_END)
        base = size;
    if (offset < -base || offset > size - base)
        return -1;
    ogg.position = static_cast<size_t>(base + offset);
    return 0;
}

long TellOgg(void* source)
{
    return static_cast<long>(static_cast<OggSource*>(source)->position);
}

bool DecodeOgg(const std::vector<unsigned char>& bytes, SoundClip& clip, std::string& error, size_t maxSamples,
               StopPoll* stop)
{
    OggSource source{&bytes, 0};
    const ov_callbacks callbacks{ReadOgg, SeekOgg, nullptr, TellOgg};
    OggVorbis_File file;
    error = "not a readable Ogg Vorbis stream";
    if (ov_open_callbacks(&source, &file, nullptr, 0, callbacks) != 0)
        return false;
    // The rate is known before a sample is decoded: a refused one costs no decoding.
    const vorbis_info* info = ov_info(&file, -1);
    bool decoded = info && info->channels >= 1 && RateAccepted(info->rate, error);
    const int fileChannels = info ? info->channels : 0;
    clip.channels = fileChannels >= 2 ? 2 : 1;
    clip.rate = decoded ? static_cast<int>(info->rate) : 0;
    // Chained streams may change their layout; the first link's is kept and later links must match it.
    int link = 0;
    while (decoded)
    {
        float** pcm = nullptr;
        if (Stopped(stop, error))
        {
            decoded = false;
            break;
        }
        const long frames = ov_read_float(&file, &pcm, 4096, &link);
        if (frames == 0)
            break;
        if (frames == OV_HOLE)
            continue; // a gap in the data: vorbisfile resynchronises on the next page
        const vorbis_info* linkInfo = ov_info(&file, link);
        decoded = frames > 0 && linkInfo && linkInfo->channels == fileChannels;
        if (decoded && clip.samples.size() + size_t(frames) * size_t(clip.channels) > maxSamples)
        {
            error = TooLong(maxSamples);
            decoded = false;
        }
        for (long frame = 0; decoded && frame < frames; ++frame)
            for (int channel = 0; channel < clip.channels; ++channel)
                clip.samples.push_back(CleanSample(pcm[channel][frame]));
    }
    ov_clear(&file);
    clip.samples.shrink_to_fit(); // what is held is what the bound counts, not the growth's slack
    clip.frames = clip.samples.size() / size_t(clip.channels);
    return decoded;
}
}

bool DecodeSoundClip(const std::vector<unsigned char>& bytes, SoundClip& clip, std::string& error,
                     size_t maxSamples, StopPoll* stop)
{
    clip = SoundClip{};
    bool decoded = false;
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0)
        decoded = DecodeWav(bytes, clip, error, maxSamples, stop);
    else if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0)
        decoded = DecodeOgg(bytes, clip, error, maxSamples, stop);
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
