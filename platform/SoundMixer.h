// SoundMixer: what the mixer thread reads, and the mix itself. Everything here is owned by the sound
// engine's state and read under its lock; the mix allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/SoundBank.h"
#include "platform/SoundEngine.h"

namespace R37::Platform
{
struct SoundClip;

struct MixCurve
{
    int parameter = -1; // index into SoundWorld::parameters
    std::vector<std::pair<float, float>> points;
};

struct MixBus
{
    int parent = -1; // -1 for the master bus only; a parent is always declared before its children
    float volume = 1.0f;
    std::vector<MixCurve> curves;
};

struct MixSound
{
    const SoundClip* clip = nullptr; // the file, or a switch's fallback; may be null for a switch
    int switchGroup = -1;
    std::vector<const SoundClip*> cases; // by state index; null: the fallback
    int bus = 0;
    float volume = 1.0f;
    bool loop = false;
    bool positional = false;
    float minDistance = 0.0f;
    float maxDistance = 0.0f;
    std::vector<MixCurve> curves;
};

struct MixAction
{
    SoundActionType type;
    const MixSound* sound; // never null once the bank is loaded
};

struct MixVoice
{
    enum class After
    {
        None,
        Pause, // fading out, then paused
        Stop   // fading out, then ended
    };
    bool inUse = false;
    bool ended = false;  // done sounding; the slot returns to the pool at the next frame
    bool paused = false;
    SoundPlayingId playingId = InvalidPlayingId;
    SoundObjectId object = 0;
    const MixSound* sound = nullptr;
    const SoundClip* clip = nullptr;
    int switchState = -1;
    bool loop = false;    // the sound's, until its game object goes
    double cursor = 0.0;  // in the clip's frames
    float fade = 1.0f;    // a short ramp so starts, pauses and stops never click
    float fadeTarget = 1.0f;
    After after = After::None;
    SoundVector position;
    float gainLeft = 0.0f, gainRight = 0.0f; // as of the end of the last mix, to ramp from
    bool gainsSet = false;
};

struct SoundWorld
{
    bool running = false;
    bool music = false;   // loops follow their switch
    bool spatial = false; // distance and side
    float panWidth = 0.7f;
    float distanceScale = 1.0f;
    int outputRate = 0;
    std::vector<MixVoice> voices; // the fixed pool
    std::vector<MixBus> buses;    // [0] is the master bus
    std::vector<float> parameters;
    bool hasListener = false;
    SoundObjectId listener = 0;
    SoundTransform listenerTransform;
    std::vector<float> mixBuffer; // stereo, one device buffer
    uint64_t framesMixed = 0;
};

void FadeIn(MixVoice& voice);
void FadeOut(MixVoice& voice, MixVoice::After after);
// Adds every sounding voice into `frames` stereo frames of 16-bit output.
void MixInto(SoundWorld& world, int16_t* output, size_t frames);
}
