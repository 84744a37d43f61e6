// Sound test helpers: SDL's disk audio driver for the test's lifetime (what the mixer plays lands in a
// raw file of 16-bit stereo frames, written at the device's real pace), reading that file back, waiting
// for the mixer to reach a frame, and small WAV files made on the spot.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/SoundEngine.h"
#include "platform/SoundFileIO.h"
#include "tests/support/TempFolder.h"

namespace R37::Testing
{
// Sets SDL_AUDIODRIVER (and the disk driver's file) until destroyed. "dummy" plays nowhere.
// A disk output starts as on a loaded machine: the engine stalls before its mixing begins until SDL has
// written silence to the file, so every test places its frames past that silence.
class SoundOutput
{
public:
    explicit SoundOutput(const std::string& driver, const std::string& file = "")
        : driver(Save("SDL_AUDIODRIVER")), diskFile(Save("SDL_DISKAUDIOFILE")), path(file)
    {
        setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
        if (!file.empty())
            setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        if (driver == "disk" && !file.empty())
            Platform::SetSoundStartStall([file] { UntilWritten(file); });
    }
    ~SoundOutput()
    {
        Platform::SetSoundStartStall(nullptr);
        Restore("SDL_AUDIODRIVER", driver);
        Restore("SDL_DISKAUDIOFILE", diskFile);
    }

    // Interleaved left, right; read after the engine stopped, so the last buffer is in.
    std::vector<int16_t> Samples() const
    {
        std::string bytes = ReadFile(path);
        std::vector<int16_t> samples(bytes.size() / sizeof(int16_t));
        if (!samples.empty())
            std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(int16_t));
        return samples;
    }

private:
    // The bound only ends a stall that would otherwise hang the test.
    static void UntilWritten(const std::string& file)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        std::error_code error;
        while (std::filesystem::file_size(file, error) == 0 || error)
        {
            if (std::chrono::steady_clock::now() > deadline)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    static std::optional<std::string> Save(const char* name)
    {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    static void Restore(const char* name, const std::optional<std::string>& value)
    {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }

    std::optional<std::string> driver;
    std::optional<std::string> diskFile;
    std::string path;
};

// Largest absolute sample of the frames [from, to); channel 0 left, 1 right, -1 both.
inline int Peak(const std::vector<int16_t>& samples, uint64_t from, uint64_t to, int channel = -1)
{
    int peak = 0;
    const uint64_t frames = samples.size() / 2;
    for (uint64_t frame = from; frame < std::min(to, frames); ++frame)
        for (int side = 0; side < 2; ++side)
            if (channel < 0 || channel == side)
                peak = std::max(peak, std::abs(int(samples[frame * 2 + uint64_t(side)])));
    return peak;
}

// The first frame at or after `from` louder than `threshold`; the frame count when there is none.
inline uint64_t FirstLoudFrame(const std::vector<int16_t>& samples, uint64_t from, int threshold = 200)
{
    const uint64_t frames = samples.size() / 2;
    for (uint64_t frame = from; frame < frames; ++frame)
        if (std::abs(int(samples[frame * 2])) > threshold || std::abs(int(samples[frame * 2 + 1])) > threshold)
            return frame;
    return frames;
}

// Blocks until the mixer has handed `frame` frames to the device. The bound only ends a test that would
// otherwise hang: a loaded machine may take many times the audio's own length.
inline bool WaitForMixedFrame(uint64_t frame)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Platform::SoundFramesMixed() < frame)
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Frames SDL wrote to the disk file before the mixer's count began: silence, while the device was still
// paused at start-up (several buffers on a loaded machine). Add it to a mixer frame to find that frame in
// the file. Only after the engine stopped, when every mixed frame is in the file.
inline uint64_t FileFramesBeforeTheMixer(const std::vector<int16_t>& samples)
{
    const uint64_t written = samples.size() / 2;
    const uint64_t mixed = Platform::SoundFramesMixed();
    return written > mixed ? written - mixed : 0;
}

// The mixer's count on either side of a call: whatever the call changed in the mix took effect at a frame
// in [from, to], however long the call or a stall around it took.
struct MixedSpan
{
    uint64_t from = 0;
    uint64_t to = 0;
};
template <typename Call>
MixedSpan Bracket(Call&& call)
{
    MixedSpan span;
    span.from = Platform::SoundFramesMixed();
    call();
    span.to = Platform::SoundFramesMixed();
    return span;
}
// Moves spans of mixer frames to where they lie in the disk file; only after the engine stopped.
inline void PlaceInFile(const std::vector<int16_t>& samples, std::vector<MixedSpan>& spans)
{
    const uint64_t before = FileFramesBeforeTheMixer(samples);
    for (MixedSpan& span : spans)
    {
        span.from += before;
        span.to += before;
    }
}

// The engine's start as the sound system makes it, up to the engine itself, with the banks looked for in
// `folder`; `fallback` gets the reason the engine plays silently, if it does.
inline void StartSoundEngineIn(Platform::SoundFileIO& io, const std::string& folder, std::string& fallback,
                               const Platform::SoundStreamSettings& streams = {})
{
    ASSERT_EQ(Platform::InitSoundMemory(), Platform::SoundResult::Success);
    ASSERT_EQ(Platform::CreateSoundStreams(streams), Platform::SoundResult::Success);
    ASSERT_TRUE(io.Init(Platform::SoundDeviceSettings{}));
    io.AddBasePath(folder);
    ASSERT_EQ(Platform::InitSoundEngine(Platform::SoundEngineSettings{}, fallback), Platform::SoundResult::Success);
}

// At the engine's default output rate, which every test uses; valid after the engine stopped too.
inline uint64_t FramesIn(double seconds)
{
    return uint64_t(seconds * Platform::SoundEngineSettings{}.sampleRate);
}

// A mono WAV around the given sample bytes: 16-bit PCM, or 32-bit float when `samples` holds floats.
template <typename Sample>
std::string MonoWav(const std::vector<Sample>& samples, int rate)
{
    static_assert(sizeof(Sample) == 2 || sizeof(Sample) == 4, "16-bit PCM or 32-bit float");
    const std::string data(reinterpret_cast<const char*>(samples.data()), samples.size() * sizeof(Sample));
    const uint16_t format = sizeof(Sample) == 4 ? 3 : 1; // IEEE float, PCM
    const uint16_t bytes = sizeof(Sample);
    auto u32 = [](uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); };
    auto u16 = [](uint16_t value) { return std::string(reinterpret_cast<const char*>(&value), 2); };
    return "RIFF" + u32(36 + uint32_t(data.size())) + "WAVE" + "fmt " + u32(16) + u16(format) + u16(1) +
           u32(uint32_t(rate)) + u32(uint32_t(rate) * bytes) + u16(bytes) + u16(uint16_t(8 * bytes)) + "data" +
           u32(uint32_t(data.size())) + data;
}

// A mono 16-bit WAV holding a steady sine of the given peak (0..1).
inline std::string SineWav(double seconds, double amplitude, int rate = 22050, double frequency = 440.0)
{
    std::vector<int16_t> samples(size_t(seconds * rate));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(std::lround(amplitude * 32767.0 * std::sin(2.0 * M_PI * frequency * double(i) / rate)));
    return MonoWav(samples, rate);
}

// The Ogg Vorbis file the encoder (oggenc) makes of raw 16-bit PCM; empty when it is missing or fails.
inline std::string EncodeOgg(const TempFolder& folder, const std::string& pcm, int channels, int rate)
{
    const std::string raw = folder.Write("in.raw", pcm);
    const std::string ogg = folder.path + "/out.ogg";
    const std::string command = "oggenc -Q -r -B 16 -C " + std::to_string(channels) + " -R " + std::to_string(rate) +
                                " -q 4 -o '" + ogg + "' '" + raw + "'";
    return std::system(command.c_str()) == 0 ? ReadFile(ogg) : std::string();
}

// The Ogg file with another rate in its header, its first page's checksum made good again: a file that
// claims what no encoder would write.
inline std::string OggClaimingRate(std::string ogg, uint32_t rate)
{
    const size_t segments = static_cast<unsigned char>(ogg.at(26));
    size_t pageLength = 27 + segments;
    for (size_t i = 0; i < segments; ++i)
        pageLength += static_cast<unsigned char>(ogg.at(27 + i));
    std::memcpy(&ogg.at(27 + segments + 12), &rate, 4); // after the packet type, "vorbis", version, channels
    std::memset(&ogg[22], 0, 4);
    uint32_t crc = 0;
    for (size_t i = 0; i < pageLength; ++i)
    {
        crc ^= uint32_t(static_cast<unsigned char>(ogg[i])) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    std::memcpy(&ogg[22], &crc, 4);
    return ogg;
}
}
