// The mixer on clips made in place: a loop wraps inside its clip however far one output step reaches,
// and a voice whose level is not a number is silent while the voices beside it still sound.
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "platform/SoundClip.h"
#include "platform/SoundMixer.h"

using namespace R37::Platform;

namespace
{
// A sample of 0.5 through full gain.
constexpr int16_t kHalf = 16384;

class SoundMixerTest : public testing::Test
{
protected:
    SoundMixerTest()
    {
        world.running = true;
        world.outputRate = 44100;
        world.buses.assign(1, MixBus{});
        world.mixBuffer.assign(2 * 256, 0.0f);
    }

    // Mono frames at the rate given.
    const SoundClip& Clip(const std::vector<float>& frames, int rate)
    {
        SoundClip& clip = clips.emplace_back();
        clip.samples = frames;
        clip.frames = frames.size();
        clip.rate = rate;
        return clip;
    }
    MixVoice& Play(const SoundClip& clip, bool loop, float volume = 1.0f)
    {
        MixSound& sound = sounds.emplace_back();
        sound.clip = &clip;
        sound.loop = loop;
        sound.volume = volume;
        MixVoice& voice = world.voices.emplace_back();
        voice.inUse = true;
        voice.sound = &sound;
        voice.clip = &clip;
        voice.loop = loop;
        return voice;
    }
    std::vector<int16_t> Mix(size_t frames)
    {
        std::vector<int16_t> output(2 * frames);
        MixInto(world, output.data(), frames);
        return output;
    }

    SoundWorld world;
    std::deque<SoundClip> clips; // stable addresses: voices point at them
    std::deque<MixSound> sounds;
};
}

TEST_F(SoundMixerTest, ALoopWrapsInsideItsClipHoweverFarAStepReaches)
{
    const struct
    {
        const char* name;
        std::vector<float> frames;
        int rate;
        int outputRate;
        std::vector<float> heard; // the frames the first output frames land on, in turn
    } cases[] = {
        {"one frame at 96 kHz", {0.5f}, 96000, 44100, {0.5f}},
        {"two frames at 384 kHz into 8 kHz", {0.5f, 0.5f}, 384000, 8000, {0.5f}},
        {"three frames, four a step", {0.1f, 0.2f, 0.3f}, 176400, 44100, {0.1f, 0.2f, 0.3f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        world.voices.clear();
        world.outputRate = c.outputRate;
        const MixVoice& voice = Play(Clip(c.frames, c.rate), true);
        const std::vector<int16_t> output = Mix(2000);
        for (size_t frame = 0; frame < output.size() / 2; ++frame)
        {
            const int16_t expected = int16_t(std::lround(c.heard[frame % c.heard.size()] * 32767.0f));
            ASSERT_EQ(output[2 * frame], expected) << "frame " << frame;
            ASSERT_EQ(output[2 * frame + 1], expected) << "frame " << frame;
        }
        EXPECT_LT(voice.cursor, double(c.frames.size()));
        EXPECT_FALSE(voice.ended);
    }
}

TEST_F(SoundMixerTest, AVoiceWithoutAFiniteLevelIsSilentBesideTheOthers)
{
    Play(Clip({0.5f}, 44100), true);
    const SoundClip& silence = Clip({0.0f}, 44100);
    Play(silence, true, std::numeric_limits<float>::infinity());
    Play(silence, true, std::numeric_limits<float>::quiet_NaN());
    const std::vector<int16_t> output = Mix(600);
    for (size_t i = 0; i < output.size(); ++i)
        ASSERT_EQ(output[i], kHalf) << "sample " << i;
}
