/*
 * Mixes the pool of voices into 16-bit stereo output. MixInto walks the output in chunks no larger
 * than the float mix buffer, zeroes each chunk, adds every playing voice through MixVoiceInto,
 * then clamps and converts the sum. A voice's level comes from VoiceGains (sound volume, its
 * curves, its bus chain, then distance and pan from the listener) and ramps from the level stored
 * in the voice at the end of the previous chunk. FadeIn and FadeOut only set the fade target and
 * what happens at zero; the mix moves the fade frame by frame and sets paused or ended.
 */
#include "platform/SoundMixer.h"

#include <algorithm>
#include <cmath>

#include "platform/SoundClip.h"

namespace R37::Platform
{
namespace
{
// At 48000 Hz the fade step is 1/480, so a full fade between 0 and 1 takes 480 output frames.
constexpr float kFadeSeconds = 0.01f;
// Beyond this every sample clips anyway; below it the sums of all voices stay finite.
constexpr float kMaxGain = 1000.0f;

// Bank data can make a level infinite or NaN (a curve point of 1e39), and NaN in a voice spreads to
// everything mixed with it.
float CleanGain(float gain)
{
    // Negative, zero, NaN and infinite gains all become silence; a gain of 5000 becomes 1000.
    return std::isfinite(gain) && gain > 0.0f ? std::min(gain, kMaxGain) : 0.0f;
}

float CurvesGain(const SoundWorld& world, const std::vector<MixCurve>& curves)
{
    float gain = 1.0f;
    for (const MixCurve& curve : curves)
        gain *= EvaluateSoundCurve(curve.points, world.parameters[size_t(curve.parameter)]);
    return gain;
}

float BusGain(const SoundWorld& world, int bus)
{
    float gain = 1.0f;
    // Multiplies each bus level from the sound's bus up through its parents until -1; the cap of
    // 32 steps also ends the walk if parents ever form a cycle.
    for (int depth = 0; bus >= 0 && depth < 32; ++depth)
    {
        const MixBus& node = world.buses[size_t(bus)];
        gain *= node.volume * CurvesGain(world, node.curves);
        bus = node.parent;
    }
    return gain;
}

// Level of each side: the sound, its curves and its buses, then distance and side from the listener.
void VoiceGains(const SoundWorld& world, const MixVoice& voice, float& left, float& right)
{
    const MixSound& sound = *voice.sound;
    // Negative products become 0 here, so distance and pan work on a non-negative level.
    float gain = std::max(0.0f, sound.volume * CurvesGain(world, sound.curves) * BusGain(world, sound.bus));
    float pan = 0.0f;
    if (sound.positional && world.spatial && world.hasListener && sound.maxDistance > sound.minDistance)
    {
        const SoundTransform& ear = world.listenerTransform;
        const float dx = (voice.position.x - ear.position.x) * world.distanceScale;
        const float dy = (voice.position.y - ear.position.y) * world.distanceScale;
        const float distance = std::sqrt(dx * dx + dy * dy);
        const float reach = sound.maxDistance - sound.minDistance;
        // Attenuation is linear between the two distances: with min 2, max 12 and distance 7 the
        // gain is halved, and at or past max it is 0.
        gain *= 1.0f - std::clamp((distance - sound.minDistance) / reach, 0.0f, 1.0f);
        // The listener's right is its top turned a quarter clockwise.
        const float topLength = std::sqrt(ear.top.x * ear.top.x + ear.top.y * ear.top.y);
        if (topLength > 0.0f)
        {
            // The cross product of the offset with top, divided by top's length, gives a signed
            // sideways distance, so top need not be unit length.
            const float side = (dx * ear.top.y - dy * ear.top.x) / topLength;
            pan = std::clamp(side / sound.maxDistance, -1.0f, 1.0f) * world.panWidth;
        }
    }
    // Pan lowers only one side: with pan 0.7, left is gain times 0.3 and right keeps the full
    // gain.
    left = CleanGain(gain * std::min(1.0f, 1.0f - pan));
    right = CleanGain(gain * std::min(1.0f, 1.0f + pan));
}

const SoundClip* LoopClip(const SoundWorld& world, const MixVoice& voice)
{
    const MixSound& sound = *voice.sound;
    // Outside music mode, or for a sound without a switch group, a looping voice keeps its current
    // clip.
    if (!world.music || sound.switchGroup < 0)
        return voice.clip;
    // A state out of range or with a null case falls back to the sound's own clip, which may
    // itself be null and then ends the voice at the wrap.
    if (voice.switchState >= 0 && size_t(voice.switchState) < sound.cases.size() &&
        sound.cases[size_t(voice.switchState)])
        return sound.cases[size_t(voice.switchState)];
    return sound.clip;
}

void MixVoiceInto(SoundWorld& world, MixVoice& voice, float* mix, size_t frames)
{
    float targetLeft = 0.0f, targetRight = 0.0f;
    VoiceGains(world, voice, targetLeft, targetRight);
    // A voice's first mix starts at its target level with no ramp, so it does not glide up from
    // zero.
    if (!voice.gainsSet)
    {
        voice.gainLeft = targetLeft;
        voice.gainRight = targetRight;
        voice.gainsSet = true;
    }
    const float fadeStep = 1.0f / (kFadeSeconds * float(world.outputRate));
    for (size_t i = 0; i < frames; ++i)
    {
        const SoundClip& clip = *voice.clip;
        const size_t index = size_t(voice.cursor);
        const float frac = float(voice.cursor - double(index));
        // The last frame interpolates towards frame 0 when looping and towards itself otherwise,
        // so reads never pass the clip's end.
        const size_t next = index + 1 < clip.frames ? index + 1 : (voice.loop ? 0 : index);
        const size_t channels = size_t(clip.channels);
        const float* a = &clip.samples[index * channels];
        const float* b = &clip.samples[next * channels];
        const float sampleLeft = a[0] + (b[0] - a[0]) * frac;
        // Only a two-channel clip gives separate sides; any other channel count uses its first
        // channel for both.
        const float sampleRight = channels == 2 ? a[1] + (b[1] - a[1]) * frac : sampleLeft;

        // Level changes ramp over the buffer: a volume step never clicks.
        const float t = float(i + 1) / float(frames);
        // t runs from 1/frames up to exactly 1, so the last frame reaches the target that the next
        // chunk ramps from.
        const float left = voice.gainLeft + (targetLeft - voice.gainLeft) * t;
        const float right = voice.gainRight + (targetRight - voice.gainRight) * t;
        if (voice.fade < voice.fadeTarget)
            voice.fade = std::min(voice.fadeTarget, voice.fade + fadeStep);
        else if (voice.fade > voice.fadeTarget)
            voice.fade = std::max(voice.fadeTarget, voice.fade - fadeStep);
        mix[2 * i] += sampleLeft * left * voice.fade;
        mix[2 * i + 1] += sampleRight * right * voice.fade;

        // Once a fade-out reaches zero the voice is marked paused or ended and stops here, without
        // advancing the cursor, so a later FadeIn resumes from the same point.
        if (voice.fade <= 0.0f && voice.after != MixVoice::After::None)
        {
            (voice.after == MixVoice::After::Pause ? voice.paused : voice.ended) = true;
            voice.after = MixVoice::After::None;
            break;
        }
        // The step is the clip rate over the output rate: a 22050 Hz clip played at 44100 Hz moves
        // half a frame per output frame.
        voice.cursor += double(clip.rate) / double(world.outputRate);
        if (voice.cursor >= double(clip.frames))
        {
            if (!voice.loop)
            {
                voice.ended = true;
                break;
            }
            // One step may span the whole clip (a short clip at a high rate): wrap by what is left over.
            voice.cursor = std::fmod(voice.cursor, double(clip.frames));
            // At each wrap a music loop may switch clip to follow its switch state; a new clip
            // starts at frame 0, and a null one ends the voice.
            if (const SoundClip* chosen = LoopClip(world, voice); chosen != voice.clip)
            {
                voice.cursor = 0.0;
                voice.clip = chosen;
                if (!chosen)
                {
                    voice.ended = true;
                    break;
                }
            }
        }
    }
    // The targets become the starting level of the next chunk's ramp.
    voice.gainLeft = targetLeft;
    voice.gainRight = targetRight;
}
}

void FadeIn(MixVoice& voice)
{
    // Only a paused voice restarts its fade from 0; a voice in the middle of a fade-out turns back
    // up from its current level.
    if (voice.paused)
        voice.fade = 0.0f;
    voice.paused = false;
    voice.fadeTarget = 1.0f;
    voice.after = MixVoice::After::None;
}

void FadeOut(MixVoice& voice, MixVoice::After after)
{
    // With After::None the voice fades to zero and keeps sounding silently, never becoming paused
    // or ended.
    voice.fadeTarget = 0.0f;
    voice.after = after;
}

void MixInto(SoundWorld& world, int16_t* output, size_t frames)
{
    // A buffer too small for one stereo frame would give chunks of zero and never finish, so the
    // output is simply silenced.
    if (world.mixBuffer.size() < 2)
    {
        std::fill(output, output + frames * 2, int16_t(0));
        return;
    }
    while (frames > 0)
    {
        const size_t chunk = std::min(frames, world.mixBuffer.size() / 2);
        float* mix = world.mixBuffer.data();
        std::fill(mix, mix + chunk * 2, 0.0f);
        if (world.running && world.outputRate > 0)
            for (MixVoice& voice : world.voices)
                if (voice.inUse && !voice.ended && !voice.paused && voice.clip)
                    MixVoiceInto(world, voice, mix, chunk);
        // NaN becomes 0, and other values are clamped to ±1 and scaled: 0.5 becomes
        // lround(16383.5), which is 16384.
        for (size_t i = 0; i < chunk * 2; ++i)
            output[i] = std::isnan(mix[i]) ? int16_t(0)
                                           : static_cast<int16_t>(std::lround(std::clamp(mix[i], -1.0f, 1.0f) * 32767.0f));
        world.framesMixed += chunk;
        output += chunk * 2;
        frames -= chunk;
    }
}
}
