// SoundClip: one decoded sound file, ready to mix: interleaved float samples in -1..1 at the file's
// own rate, mono or stereo. Decoding reads WAV (through SDL) and Ogg Vorbis (through libvorbisfile).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace R37::Platform
{
class StopPoll;

struct SoundClip
{
    std::vector<float> samples; // frames * channels, every one finite
    int channels = 1;           // 1 or 2; files with more keep their first two
    int rate = 0;               // frames a second, kMinSoundRate..kMaxSoundRate
    size_t frames = 0;
};

// Rates outside these are no sound file anyone made: they are refused rather than mixed.
constexpr int kMinSoundRate = 1000;
constexpr int kMaxSoundRate = 384000;
// Clips are held decoded in memory: one may be ten minutes of stereo at 48 kHz, not whatever a few
// kilobytes of Ogg can expand to.
constexpr size_t kMaxSoundSamples = size_t(600) * 48000 * 2;

// By the file's content, not its name: "RIFF" is WAV, "OggS" is Ogg. False (with the reason) when the
// bytes are neither or cannot be decoded, hold no frames, have a rate outside the bounds above, or would
// decode to more than maxSamples samples. A clip that long takes seconds: when given, stop is asked
// along the way, and a stop request ends the decoding with false.
bool DecodeSoundClip(const std::vector<unsigned char>& bytes, SoundClip& clip, std::string& error,
                     size_t maxSamples = kMaxSoundSamples, StopPoll* stop = nullptr);
}
