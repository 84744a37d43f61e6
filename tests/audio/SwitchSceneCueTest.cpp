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
    uint64_t switched = Platform::SoundFramesMixed();
    scenes->ChangeScene<Clearing>();
    scenes->Update(0.0f);
    // The cue started between the two readings: the mixer may have run in between on a loaded machine.
    uint64_t switchedBy = Platform::SoundFramesMixed();
    const std::string text = log.Text();
    const size_t cue = text.find("[AudioEmitter] EmitterTrigger: Begining to play {SwitchScene}.\n");
    ASSERT_NE(cue, std::string::npos) << text;
    EXPECT_EQ(text.find("{SwitchScene}", cue + 1), text.find("{SwitchScene}", cue)) << "played once";
    EXPECT_LT(cue, text.find("[AudioEmitter] Exit: Unregistered {Sleeper")) << "before the objects go";
    EXPECT_NE(text.find("[AudioEmitter] Exit: Unregistered {Singer"), std::string::npos);
    EXPECT_EQ(Platform::CountSoundVoices(firstId), 1) << "on the disabled object's emitter, found first";

    After(0.6);
    EXPECT_EQ(Platform::CountSoundVoices(firstId), 0);
    std::vector<int16_t> samples = StopAudio();
    const uint64_t lag = FileFramesBeforeTheMixer(samples);
    switched += lag;
    switchedBy += lag;
    EXPECT_EQ(Peak(samples, 0, switched), 0);
    EXPECT_LE(FirstLoudFrame(samples, 0), switchedBy + FramesIn(0.01)) << "from the switch (its soft start aside)";
    EXPECT_GT(Peak(samples, switchedBy + FramesIn(0.3), switched + FramesIn(0.4)), 1000) << "its tail is heard";
    EXPECT_EQ(Peak(samples, switchedBy + FramesIn(0.5), samples.size() / 2), 0) << "and then it ends";
}
