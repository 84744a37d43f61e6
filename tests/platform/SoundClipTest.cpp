// Sound files decoded as banks load them: real Ogg Vorbis files made by the encoder at test time (mono,
// stereo, and more channels than are kept), and Ogg files broken in the ways a damaged download is.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/SoundClip.h"
#include "tests/support/SoundTesting.h"
#include "tests/support/TempFolder.h"

using R37::Platform::DecodeSoundClip;
using R37::Platform::SoundClip;
using R37::Testing::EncodeOgg;
using R37::Testing::MonoWav;
using R37::Testing::OggClaimingRate;
using R37::Testing::SineWav;
using R37::Testing::TempFolder;

namespace
{
constexpr int kRate = 22050;
constexpr int kFrames = kRate / 2;

// Raw 16-bit PCM, channel c a 440 Hz sine of peak amplitudes[c].
std::vector<unsigned char> Bytes(const std::string& text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

std::string SinePcm(const std::vector<double>& amplitudes)
{
    std::string pcm;
    for (int frame = 0; frame < kFrames; ++frame)
        for (double amplitude : amplitudes)
        {
            const int16_t sample =
                int16_t(std::lround(amplitude * 32767.0 * std::sin(2.0 * M_PI * 440.0 * frame / kRate)));
            pcm.append(reinterpret_cast<const char*>(&sample), 2);
        }
    return pcm;
}

// The Ogg Vorbis file the encoder makes of the sines; empty when the encoder is missing or fails.
std::vector<unsigned char> SineOgg(const TempFolder& folder, const std::vector<double>& amplitudes)
{
    return Bytes(EncodeOgg(folder, SinePcm(amplitudes), int(amplitudes.size()), kRate));
}

// A WAV file of the given "fmt " chunk fields (and extension) around the data.
std::string Wav(uint16_t format, uint16_t channels, uint16_t blockAlign, uint16_t bits, const std::string& extension,
                const std::string& data)
{
    auto u32 = [](uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); };
    auto u16 = [](uint16_t value) { return std::string(reinterpret_cast<const char*>(&value), 2); };
    const std::string fmt = u16(format) + u16(channels) + u32(kRate) + u32(kRate * blockAlign) + u16(blockAlign) +
                            u16(bits) + (extension.empty() ? "" : u16(uint16_t(extension.size())) + extension);
    const std::string body = "WAVEfmt " + u32(uint32_t(fmt.size())) + fmt + "data" + u32(uint32_t(data.size())) + data;
    return "RIFF" + u32(uint32_t(body.size())) + body;
}

// The largest block SDL is asked for while it lives: SDL's allocator, passed through.
class SdlAllocationSpy
{
public:
    SdlAllocationSpy()
    {
        SDL_GetMemoryFunctions(&malloc_, &calloc_, &realloc_, &free_);
        largest = 0;
        SDL_SetMemoryFunctions(Malloc, Calloc, Realloc, free_);
    }
    ~SdlAllocationSpy() { SDL_SetMemoryFunctions(malloc_, calloc_, realloc_, free_); }
    static size_t largest;

private:
    static void* Malloc(size_t size)
    {
        largest = std::max(largest, size);
        return malloc_(size);
    }
    static void* Calloc(size_t count, size_t size)
    {
        largest = std::max(largest, count * size);
        return calloc_(count, size);
    }
    static void* Realloc(void* block, size_t size)
    {
        largest = std::max(largest, size);
        return realloc_(block, size);
    }
    static SDL_malloc_func malloc_;
    static SDL_calloc_func calloc_;
    static SDL_realloc_func realloc_;
    static SDL_free_func free_;
};
size_t SdlAllocationSpy::largest = 0;
SDL_malloc_func SdlAllocationSpy::malloc_ = nullptr;
SDL_calloc_func SdlAllocationSpy::calloc_ = nullptr;
SDL_realloc_func SdlAllocationSpy::realloc_ = nullptr;
SDL_free_func SdlAllocationSpy::free_ = nullptr;

float Peak(const SoundClip& clip, int channel)
{
    float peak = 0.0f;
    for (size_t frame = 0; frame < clip.frames; ++frame)
        peak = std::max(peak, std::fabs(clip.samples[frame * size_t(clip.channels) + size_t(channel)]));
    return peak;
}
}

TEST(SoundClipTest, AnOggFileFromTheEncoderDecodesToItsSound)
{
    const std::vector<std::vector<double>> layouts = {{0.5}, {0.2, 0.8}, {0.3, 0.6, 0.9}};
    for (const std::vector<double>& amplitudes : layouts)
    {
        SCOPED_TRACE(std::to_string(amplitudes.size()) + " channels");
        TempFolder folder;
        const std::vector<unsigned char> bytes = SineOgg(folder, amplitudes);
        ASSERT_FALSE(bytes.empty()) << "oggenc (vorbis-tools, see tools/install-deps.sh) made no file";
        SoundClip clip;
        std::string error;
        ASSERT_TRUE(DecodeSoundClip(bytes, clip, error)) << error;
        EXPECT_EQ(clip.rate, kRate);
        EXPECT_EQ(clip.channels, std::min<int>(int(amplitudes.size()), 2)) << "the first two channels are kept";
        EXPECT_EQ(clip.frames, size_t(kFrames)) << "the stream's own length, to the frame";
        ASSERT_EQ(clip.samples.size(), clip.frames * size_t(clip.channels));
        for (int channel = 0; channel < clip.channels; ++channel)
            EXPECT_NEAR(Peak(clip, channel), amplitudes[size_t(channel)], 0.05) << "channel " << channel;
    }
}

TEST(SoundClipTest, ABrokenOggFileIsRefusedOrDecodedWithoutHarm)
{
    TempFolder folder;
    const std::vector<unsigned char> good = SineOgg(folder, {0.5, 0.5});
    ASSERT_GT(good.size(), 4096u) << "oggenc (vorbis-tools, see tools/install-deps.sh) made no usable file";
    auto prefix = [&](size_t size) { return std::vector<unsigned char>(good.begin(), good.begin() + long(size)); };
    auto damaged = [&](size_t from, size_t count, unsigned char value) {
        std::vector<unsigned char> bytes = good;
        std::fill(bytes.begin() + long(from), bytes.begin() + long(from + count), value);
        return bytes;
    };
    // The headers end within the first few kilobytes; a file cut there has no sound.
    const struct
    {
        const char* name;
        std::vector<unsigned char> bytes;
        bool mayDecode; // damage past the headers may lose only some of the sound
    } cases[] = {
        {"only the capture pattern", prefix(4), false},
        {"cut in the first page", prefix(30), false},
        {"cut in the headers", prefix(200), false},
        {"garbage after the pattern", [] {
             std::vector<unsigned char> bytes(4096, 0xff);
             std::copy_n("OggS", 4, bytes.begin());
             return bytes;
         }(), false},
        {"headers zeroed", damaged(28, 200, 0), false},
        {"cut in the sound", prefix(good.size() / 2), true},
        {"sound zeroed in the middle", damaged(good.size() / 2, 512, 0), true},
        {"sound overwritten with ones", damaged(good.size() / 3, 2048, 0xff), true},
    };
    for (const auto& c : cases)
    {
        SoundClip clip;
        std::string error;
        const bool decoded = DecodeSoundClip(c.bytes, clip, error);
        if (!c.mayDecode)
        {
            EXPECT_FALSE(decoded) << c.name;
        }
        if (decoded)
        {
            EXPECT_GT(clip.frames, 0u) << c.name;
            EXPECT_LE(clip.frames, size_t(kFrames)) << c.name;
            for (float sample : clip.samples)
                ASSERT_TRUE(sample >= -1.0f && sample <= 1.0f) << c.name;
        }
        else
            EXPECT_FALSE(error.empty()) << c.name << ": the reason is told";
    }
}

TEST(SoundClipTest, AWavChunkRunningPastTheEndKeepsTheFramesThere)
{
    // A cut download: the data chunk still claims 2 GB. Only what the file holds is read.
    std::string wav = SineWav(0.1, 0.5);
    const uint32_t claimed = 0x7E000A56;
    std::memcpy(&wav[40], &claimed, 4);
    const std::vector<unsigned char> bytes(wav.begin(), wav.end());
    SoundClip clip;
    std::string error;
    ASSERT_TRUE(DecodeSoundClip(bytes, clip, error)) << error;
    EXPECT_EQ(clip.frames, size_t(22050 / 10));
    EXPECT_NEAR(Peak(clip, 0), 0.5, 0.01);
}

TEST(SoundClipTest, ARateNoFileIsMadeAtIsRefusedWithIt)
{
    TempFolder folder;
    const std::string ogg = EncodeOgg(folder, SinePcm({0.5}), 1, kRate);
    ASSERT_FALSE(ogg.empty()) << "oggenc (vorbis-tools, see tools/install-deps.sh) made no file";
    const std::vector<int16_t> oneFrame = {16384};
    const struct
    {
        const char* name;
        std::string bytes;
        long rate;
        bool decodes;
    } cases[] = {
        {"a WAV of one frame at 96 kHz", MonoWav(oneFrame, 96000), 96000, true},
        {"a WAV at the lowest rate", MonoWav(oneFrame, 1000), 1000, true},
        {"a WAV at the highest rate", MonoWav(oneFrame, 384000), 384000, true},
        {"a WAV just below", MonoWav(oneFrame, 999), 999, false},
        {"a WAV just above", MonoWav(oneFrame, 384001), 384001, false},
        {"an Ogg at its own rate", ogg, kRate, true},
        {"an Ogg claiming 2 GHz", OggClaimingRate(ogg, 2000000000u), 2000000000, false},
        {"an Ogg claiming 384001 Hz", OggClaimingRate(ogg, 384001u), 384001, false},
    };
    for (const auto& c : cases)
    {
        SoundClip clip;
        std::string error;
        EXPECT_EQ(DecodeSoundClip(Bytes(c.bytes), clip, error), c.decodes) << c.name;
        if (c.decodes)
            EXPECT_EQ(clip.rate, c.rate) << c.name;
        else
            EXPECT_EQ(error, "sample rate " + std::to_string(c.rate) + " Hz outside 1000 to 384000 Hz") << c.name;
    }
}

TEST(SoundClipTest, AFloatWavDecodesToFiniteSamplesInRange)
{
    const std::vector<float> samples = {0.5f, NAN, INFINITY, -INFINITY, 3.0f, -0.25f, -7.0f};
    SoundClip clip;
    std::string error;
    ASSERT_TRUE(DecodeSoundClip(Bytes(MonoWav(samples, kRate)), clip, error)) << error;
    EXPECT_EQ(clip.samples, (std::vector<float>{0.5f, 0.0f, 0.0f, 0.0f, 1.0f, -0.25f, -1.0f}));
}

TEST(SoundClipTest, AClipLongerThanTheSoundLeftIsRefusedBeforeItIsHeld)
{
    TempFolder folder;
    const std::vector<unsigned char> ogg = SineOgg(folder, {0.5, 0.5});
    ASSERT_FALSE(ogg.empty()) << "oggenc (vorbis-tools, see tools/install-deps.sh) made no file";
    const std::vector<unsigned char> wav = Bytes(SineWav(0.1, 0.5));
    const struct
    {
        const char* name;
        const std::vector<unsigned char>& bytes;
        size_t samples;
    } cases[] = {{"WAV", wav, 2205}, {"Ogg", ogg, size_t(2 * kFrames)}};
    for (const auto& c : cases)
    {
        SoundClip clip;
        std::string error;
        EXPECT_TRUE(DecodeSoundClip(c.bytes, clip, error, c.samples)) << c.name << ": " << error;
        EXPECT_FALSE(DecodeSoundClip(c.bytes, clip, error, c.samples - 1)) << c.name;
        EXPECT_EQ(error, "decodes to more than the " + std::to_string(c.samples - 1) + " samples of sound left to hold")
            << c.name;
    }
}

// ADPCM decodes to four times its size, and SDL allocates the whole decoded sound before it can be
// looked at: a file at the 256 MiB limit cost a gigabyte before it was refused. How long the sound is
// comes from the header, before SDL decodes anything; a file within the bound decodes to exactly that.
TEST(SoundClipTest, AWavLongerThanTheSoundLeftIsRefusedFromItsHeader)
{
    constexpr size_t kBlocks = 64;
    constexpr uint16_t kBlock = 256;
    auto u16 = [](uint16_t value) { return std::string(reinterpret_cast<const char*>(&value), 2); };
    // IMA: a block holds a 4-byte header and 252 bytes of nibbles, 505 frames.
    std::string ima;
    for (size_t block = 0; block < kBlocks; ++block)
        ima += std::string(kBlock, '\0');
    // Microsoft: a 7-byte header (predictor 0, delta 16, two samples) and 249 bytes, 500 frames; the
    // extension gives the frames of a block and the seven standard coefficient pairs.
    std::string microsoft;
    for (size_t block = 0; block < kBlocks; ++block)
        microsoft += std::string(1, '\0') + u16(16) + u16(0) + u16(0) + std::string(kBlock - 7, '\0');
    std::string coefficients;
    for (int16_t value : {256, 0, 512, -256, 0, 0, 192, 64, 240, 0, 460, -208, 392, -232})
        coefficients += u16(static_cast<uint16_t>(value));
    const struct
    {
        const char* name;
        std::string bytes;
        size_t frames;
    } cases[] = {
        {"IMA ADPCM", Wav(0x11, 1, kBlock, 4, u16(505), ima), kBlocks * 505},
        {"Microsoft ADPCM", Wav(2, 1, kBlock, 4, u16(500) + u16(7) + coefficients, microsoft), kBlocks * 500},
        {"16-bit PCM", Wav(1, 1, 2, 16, "", std::string(kBlocks * kBlock, '\0')), kBlocks * kBlock / 2},
    };
    for (const auto& c : cases)
    {
        const std::vector<unsigned char> bytes = Bytes(c.bytes);
        SoundClip clip;
        std::string error;
        ASSERT_TRUE(DecodeSoundClip(bytes, clip, error, c.frames)) << c.name << ": " << error;
        EXPECT_EQ(clip.frames, c.frames) << c.name;

        SdlAllocationSpy spy;
        EXPECT_FALSE(DecodeSoundClip(bytes, clip, error, c.frames / 4)) << c.name;
        EXPECT_EQ(error, "decodes to more than the " + std::to_string(c.frames / 4) + " samples of sound left to hold")
            << c.name;
        EXPECT_LT(SdlAllocationSpy::largest, 1024u) << c.name << ": nothing decoded, not even the data read";
    }
}

// A data chunk that ends inside a frame of three channels (kept as two), also when the header's frame
// size belies its channels: the clip holds whole frames only, frames times channels samples.
TEST(SoundClipTest, AWavEndingInsideAFrameKeepsWholeFramesOnly)
{
    std::string samples;
    for (int i = 0; i < 77; ++i)
    {
        const int16_t sample = int16_t(1000 * (i % 7));
        samples.append(reinterpret_cast<const char*>(&sample), 2);
    }
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"three channels, six-byte frames, cut inside the 26th", Wav(1, 3, 6, 16, "", samples)},
        {"three channels claiming two-byte frames", Wav(1, 3, 2, 16, "", samples)},
    };
    for (const auto& c : cases)
    {
        SoundClip clip;
        std::string error;
        ASSERT_TRUE(DecodeSoundClip(Bytes(c.bytes), clip, error)) << c.name << ": " << error;
        EXPECT_EQ(clip.channels, 2) << c.name;
        EXPECT_GT(clip.frames, 0u) << c.name;
        EXPECT_EQ(clip.samples.size(), clip.frames * 2) << c.name;
    }
}
