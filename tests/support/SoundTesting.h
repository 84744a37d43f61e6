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
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/SoundEngine.h"
#include "tests/support/TempFolder.h"

namespace R37::Testing
{
// Sets SDL_AUDIODRIVER (and the disk driver's file) until destroyed. "dummy" plays nowhere.
class SoundOutput
{
public:
    explicit SoundOutput(const std::string& driver, const std::string& file = "")
        : driver(Save("SDL_AUDIODRIVER")), diskFile(Save("SDL_DISKAUDIOFILE")), path(file)
    {
        setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
        if (!file.empty())
            setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    }
    ~SoundOutput()
    {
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

// At the engine's default output rate, which every test uses; valid after the engine stopped too.
inline uint64_t FramesIn(double seconds)
{
    return uint64_t(seconds * Platform::SoundEngineSettings{}.sampleRate);
}

// A mono 16-bit WAV holding a steady sine of the given peak (0..1).
inline std::string SineWav(double seconds, double amplitude, int rate = 22050, double frequency = 440.0)
{
    const uint32_t frames = uint32_t(seconds * rate);
    std::string data;
    for (uint32_t i = 0; i < frames; ++i)
    {
        int16_t sample = int16_t(std::lround(amplitude * 32767.0 * std::sin(2.0 * M_PI * frequency * i / rate)));
        data.append(reinterpret_cast<const char*>(&sample), 2);
    }
    auto u32 = [](uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); };
    auto u16 = [](uint16_t value) { return std::string(reinterpret_cast<const char*>(&value), 2); };
    return "RIFF" + u32(36 + uint32_t(data.size())) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) + u32(uint32_t(rate)) +
           u32(uint32_t(rate) * 2) + u16(2) + u16(16) + "data" + u32(uint32_t(data.size())) + data;
}
}
