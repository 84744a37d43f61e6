// The "SwitchScene" cue: a real scene switch plays it on the first emitter of the old scene (objects in
// order, components in order, enabled or not), and it is heard in full though every emitter goes with
// the old scene in the same frame.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Object.h"
#include "engine/SceneSystem.h"
#include "engine/Transform.h"
#include "engine/audio/AudioEmitter.h"
#include "engine/graphics/GraphicsSystem.h"
#include "platform/SoundEngine.h"
#include "tests/audio/AudioFixture.h"
#include "tests/support/LogCapture.h"

using namespace R37;
using namespace R37::Testing;

namespace
{
// Three objects: one without an emitter, then a disabled one whose emitter is its second component,
// then an enabled one with an emitter.
class Grove : public BaseScene
{
public:
    Grove() : BaseScene("Grove") {}
    void Initialize() override
    {
        manager.AddObject(new Object("Stone"));
        Object* sleeper = new Object("Sleeper");
        sleeper->enabled = false;
        sleeper->AddComponent(new Transform());
        sleeper->AddComponent(first = new AudioEmitter());
        manager.AddObject(sleeper);
        Object* singer = new Object("Singer");
        singer->AddComponent(new AudioEmitter());
        manager.AddObject(singer);
    }
    AudioEmitter* first = nullptr;
};

class Clearing : public BaseScene
{
public:
    Clearing() : BaseScene("Clearing") {}
};

class SwitchSceneCueTest : public AudioFixture
{
};
}

TEST_F(SwitchSceneCueTest, TheFirstEmitterOfTheOldSceneSoundsTheSwitchToTheEnd)
{
    StartAudio(GameFolder(), "disk");
    Add(new GraphicsSystem()); // no window: the switch resets its camera only
    SceneSystem* scenes = Add(new SceneSystem());
    Grove* grove = scenes->ChangeScene<Grove>();
    scenes->Update(0.0f);
    const uint64_t firstId = grove->first->id;
    After(0.05);

    LogCapture log;
    scenes->ChangeScene<Clearing>();
    scenes->Update(0.0f);
    // The cue's own frame: readings of the mixer around the switch may be buffers apart on a loaded machine.
    uint64_t cue = Platform::LastSoundEventFrame();
    const std::string text = log.Text();
    const size_t played = text.find("[AudioEmitter] EmitterTrigger: Begining to play {SwitchScene}.\n");
    ASSERT_NE(played, std::string::npos) << text;
    EXPECT_EQ(text.find("{SwitchScene}", played + 1), text.find("{SwitchScene}", played)) << "played once";
    EXPECT_LT(played, text.find("[AudioEmitter] Exit: Unregistered {Sleeper")) << "before the objects go";
    EXPECT_NE(text.find("[AudioEmitter] Exit: Unregistered {Singer"), std::string::npos);
    EXPECT_EQ(Platform::CountSoundVoices(firstId), 1) << "on the disabled object's emitter, found first";

    After(0.6);
    EXPECT_EQ(Platform::CountSoundVoices(firstId), 0);
    std::vector<int16_t> samples = StopAudio();
    cue += FileFramesBeforeTheMixer(samples);
    EXPECT_EQ(Peak(samples, 0, cue), 0);
    EXPECT_LE(FirstLoudFrame(samples, 0), cue + FramesIn(0.01)) << "from the switch (its soft start aside)";
    EXPECT_GT(Peak(samples, cue + FramesIn(0.3), cue + FramesIn(0.4)), 1000) << "its tail is heard";
    EXPECT_EQ(Peak(samples, cue + FramesIn(0.5), samples.size() / 2), 0) << "and then it ends";
}
