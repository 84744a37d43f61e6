// SoundClip: one decoded sound file, ready to mix: interleaved float samples in -1..1 at the file's
// own rate, mono or stereo. Decoding reads WAV (through SDL) and Ogg Vorbis (through libvorbisfile).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace R37::Platform
{
struct SoundClip
{
    std::vector<float> samples; // frames * channels
    int channels = 1;           // 1 or 2; files with more keep their first two
    int rate = 0;               // frames a second
    size_t frames = 0;
};

// By the file's content, not its name: "RIFF" is WAV, "OggS" is Ogg. False (with the reason) when the
// bytes are neither or cannot be decoded, or hold no frames.
bool DecodeSoundClip(const std::vector<unsigned char>& bytes, SoundClip& clip, std::string& error);
}
