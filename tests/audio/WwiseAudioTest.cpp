// WwiseAudio: start-up with the game's banks and its log lines, the bank information file and its
// failures, the focus mute, the pause parameter, and shutting down.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/GenericEvent.h"
#include "engine/Object.h"
#include "engine/PlatformSystem.h"
#include "engine/Transform.h"
#include "engine/audio/AudioEmitter.h"
#include "platform/SoundEngine.h"
#include "tests/audio/AudioFixture.h"
#include "tests/support/LogCapture.h"

using namespace R37;
using namespace R37::Testing;

namespace
{
// The six lines Initialize logs first, in this order; the test checks them as a prefix of the log.
const char* const kStartLines = "[WwiseAudio] Init: Created memory manager.\n"
                                "[WwiseAudio] Init: Created streaming manager.\n"
                                "[WwiseAudio] Init: Created the streaming device and Low-Level I/O system.\n"
                                "[WwiseAudio] Init: Initialized the Sound Engine.\n"
                                "[WwiseAudio] Init: Initialized the Music Engine.\n"
                                "[WwiseAudio] Init: Initialized spatial audio.\n";

float Parameter(const char* name)
{
    // Starts at -1 so a failed read shows as -1 on top of the failed result check.
    float value = -1.0f;
    EXPECT_EQ(Platform::GetSoundParameter(name, value), Platform::SoundResult::Success) << name;
    return value;
}

class WwiseAudioTest : public AudioFixture
{
};
}

TEST_F(WwiseAudioTest, StartsWithTheGameBanksAndMakesOneAssetPerSoundName)
{
    LogCapture log;
    StartAudio(GameFolder(), "dummy");
    // Formed as "Assets/Banks/" + the "Soundbank Info" value + ".json"; with "BankInfo" that is
    // "Assets/Banks/BankInfo.json".
    EXPECT_EQ(audio->bankInfoPath, "Assets/Banks/BankInfo.json");
    std::string text = log.Text();
    // rfind from position 0 only matches at the start, so 0 means the log opens with kStartLines.
    EXPECT_EQ(text.rfind(kStartLines, 0), 0u) << text;
    EXPECT_NE(text.find("[WwiseAudio] Init: Loaded soundbank {init}. \n[WwiseAudio] Init: Loaded soundbank {main}. \n"
                        "[AudioAsset] LoadAsset: {SwitchScene} loaded sucessfully.\n"),
              std::string::npos)
        << text;
    EXPECT_TRUE(audioAssetsSealed);

    // Every name the banks' information lists is an asset whose events the banks really hold.
    Platform::RegisterSoundObject(1);
    for (const std::string& name : library->GetAssetNames())
    {
        AudioAsset* asset = library->GetAsset(name);
        ASSERT_NE(asset, nullptr) << name;
        EXPECT_TRUE(asset->Supports(AudioAsset::ActionPlay)) << name;
        EXPECT_NE(Platform::PostSoundEvent("PLAY_" + name, 1), Platform::InvalidPlayingId) << name;
        if (asset->Supports(AudioAsset::ActionPause))
        {
            // A PAUSE_ event is posted only for assets that support pausing.
            EXPECT_NE(Platform::PostSoundEvent("PAUSE_" + name, 1), Platform::InvalidPlayingId) << name;
        }
    }
    for (const char* name : {"SwitchScene", "Walk", "Weather", "Demo"})
        EXPECT_NE(library->GetAsset(name), nullptr) << name << " is named by the game's code";
    for (const char* name : {"Walk", "Weather"})
        EXPECT_TRUE(library->GetAsset(name)->Supports(AudioAsset::ActionPause)) << name;

    LogCapture refusal;
    // Thunder is not in the bank information and the library is sealed, so asking for it yields
    // null and the refusal line.
    EXPECT_EQ(library->GetAsset("Thunder"), nullptr);
    EXPECT_EQ(refusal.Text(), "[AudioAsset] LoadAsset: Initilization already complete, cannot load new asset.\n");

    LogCapture exit;
    StopAudio();
    // StopAudio exits WwiseAudio, which unregisters game objects and clears the banks, then the
    // engine reports it is no longer running.
    EXPECT_EQ(exit.Text(), "[WwiseAudio] Exit: All game objects unregistered sucessfully.\n"
                           "[WwiseAudio] Exit: Sound banks cleared sucessfully.\n");
    EXPECT_FALSE(Platform::IsSoundEngineRunning());
}

TEST_F(WwiseAudioTest, TheBankInformationDecidesTheAssets)
{
    // Only the bank whose ShortName is exactly "Main" becomes assets in the cases below: "Other"
    // and lowercase "main" add none, and the PLAY_ and pause_ prefixes count whatever their case.
    const std::string info = R"({"SoundBanksInfo": {"SoundBanks": [
        {"ShortName": "Other", "IncludedEvents": [{"Name": "Play_Elsewhere"}]},
        {"ShortName": "Main", "IncludedEvents": [{"Name": "PLAY_Rain_Light"}, {"Name": "pause_Rain_Light"},
                                                {"Name": "Stop_Thing"}, {"Name": "Oops"}]},
        {"ShortName": "main", "IncludedEvents": [{"Name": "Play_Lowercase"}]}]}})";
    struct Case
    {
        const char* name;
        bool initBank;
        // Null writes no key, so the path becomes "Assets/Banks/.json", the Stream cannot open it,
        // and no asset is made.
        const char* infoKey; // null: no "Soundbank Info"
        std::vector<std::string> expectedLines;
        std::vector<std::string> assets;
    } cases[] = {
        {"no setting", true, nullptr,
         {"[Stream] Failed to open \"Assets/Banks/.json\".\n"}, {}},
        {"missing Init.bnk", false, "Info",
         {"[WwiseAudio] Init: Failed to load soundbank {init}.\n",
          "[WwiseAudio] Init: {init}: no file \"Init.bnk\"\n",
          "[WwiseAudio] Init: Loaded soundbank {main}. \n",
          "[AudioAsset] LoadAsset: {Rain_Light} loaded sucessfully.\n",
          "[WwiseAudio] LoadSoundbankInfo: Event {Oops} names no action, skipped.\n"},
         {"Rain_Light", "Thing"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempFolder banks;
        banks.Write("Assets/Banks/Main.bnk", "{}");
        banks.Write("Assets/Banks/Info.json", info);
        if (c.initBank)
            banks.Write("Assets/Banks/Init.bnk", "{}");
        LogCapture log;
        StartAudio(banks.path, "dummy", c.infoKey);
        std::string text = log.Text();
        size_t at = 0;
        // Lines must appear in order: each search starts where the previous line was found, and a
        // missing line leaves the start unchanged so later lines are still checked.
        for (const std::string& line : c.expectedLines)
        {
            size_t found = text.find(line, at);
            EXPECT_NE(found, std::string::npos) << line << "\nin\n" << text;
            at = found == std::string::npos ? at : found;
        }
        std::vector<std::string> names = library->GetAssetNames();
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.assets);
        EXPECT_TRUE(audioAssetsSealed) << "sealed whatever was read";
        if (AudioAsset* rain = library->GetAsset("Rain_Light"))
        {
            // Rain_Light has events for actions 0 and 1 (PLAY_ and pause_); Stop_Thing alone gives
            // Thing action 2 true and 0 and 1 false.
            EXPECT_EQ(rain->actions, (std::map<int, bool>{{0, true}, {1, true}}));
            EXPECT_EQ(library->GetAsset("Thing")->actions, (std::map<int, bool>{{0, false}, {1, false}, {2, true}}));
        }
        StopAudio();
    }
}

TEST_F(WwiseAudioTest, LosingFocusSilencesTheGameAndFocusBringsTheVolumeBack)
{
    StartAudio(GameFolder(), "disk");
    // No window is created, so the test sets isFocused by hand before each Update.
    PlatformSystem* platform = Add(new PlatformSystem()); // no window: the test sets its focus
    platform->isFocused = true;
    // The volume is set on the system and on the MASTER_VOLUME parameter together, as the slider
    // does.
    audio->volume = 60.0f; // as the volume slider sets it
    Platform::SetSoundParameter("MASTER_VOLUME", 60.0f);

    // Steady rain: a sound whose level holds from one moment to the next.
    Object sky("Sky");
    sky.AddComponent(new Transform());
    AudioEmitter* emitter = new AudioEmitter();
    sky.AddComponent(emitter);
    sky.Initialize();
    // The Rain switch and an intensity of 10 give a level steady enough to compare peaks across
    // periods.
    Platform::SetSoundSwitch("WEATHER", "Rain", emitter->gameObjectId);
    Platform::SetSoundParameter("RAIN_INTENSITY", 10.0f);
    emitter->Play("Weather");
    uint64_t heard = After(0.3);

    platform->isFocused = false;
    // On losing focus, Update moves volume into savedVolume, zeroes volume and the parameter, yet
    // GetMasterVolume still answers 60.
    audio->Update(0.0f);
    uint64_t muted = Platform::SoundFramesMixed();
    EXPECT_EQ(audio->volume, 0.0f);
    EXPECT_EQ(audio->savedVolume, 60.0f);
    EXPECT_EQ(audio->GetMasterVolume(), 60.0f) << "the game still reads its volume";
    EXPECT_EQ(Parameter("MASTER_VOLUME"), 0.0f);
    After(0.3);

    platform->isFocused = true;
    audio->Update(0.0f);
    uint64_t restored = Platform::SoundFramesMixed();
    EXPECT_EQ(audio->volume, 60.0f);
    EXPECT_EQ(Parameter("MASTER_VOLUME"), 60.0f);
    After(0.3);
    sky.Exit();
    std::vector<int16_t> samples = StopAudio();
    // The same file offset is added to all three mixer frames so they index the samples.
    const uint64_t lag = FileFramesBeforeTheMixer(samples);
    heard += lag;
    muted += lag;
    restored += lag;

    // Each measured window starts one device buffer after the change, past the level ramp.
    const uint64_t ramp = 2048; // a level change spreads over one device buffer
    int before = Peak(samples, heard - FramesIn(0.2), heard);
    EXPECT_GT(before, 3000) << "the rain sounds";
    EXPECT_EQ(Peak(samples, muted + ramp, muted + FramesIn(0.3)), 0) << "silent without focus";
    // The restored peak must be within a fifth of the peak before the mute, for example 3000 ±
    // 600.
    EXPECT_NEAR(Peak(samples, restored + ramp, restored + FramesIn(0.3)), before, before / 5);
}

TEST_F(WwiseAudioTest, PauseRaisesIsPausedEveryFrameUntilUnpause)
{
    StartAudio(GameFolder(), "dummy");
    audio->Update(0.0f);
    EXPECT_EQ(Parameter("IS_PAUSED"), 0.0f);
    for (const char* name : {"Pause", "Unrelated", "pause"})
    {
        GenericEvent event(name);
        events->Send(&event);
    }
    // Of the three events sent, "Pause" is the one whose effect the test relies on: isPaused is
    // set.
    EXPECT_TRUE(audio->isPaused);
    audio->Update(0.0f);
    EXPECT_EQ(Parameter("IS_PAUSED"), 1.0f);
    // Update writes IS_PAUSED from isPaused each frame, so a value set from outside is overwritten
    // at the next Update.
    Platform::SetSoundParameter("IS_PAUSED", 0.0f);
    audio->Update(0.0f);
    EXPECT_EQ(Parameter("IS_PAUSED"), 1.0f) << "set again at every frame";
    GenericEvent unpause("Unpause");
    events->Send(&unpause);
    audio->Update(0.0f);
    EXPECT_EQ(Parameter("IS_PAUSED"), 0.0f);
}

TEST_F(WwiseAudioTest, ExitWithoutARunningEngineStopsAtItsFirstStep)
{
    WwiseAudio never;
    LogCapture log;
    // The engine was never started, so Exit fails at unregistering game objects and logs nothing
    // after that.
    never.Exit();
    EXPECT_EQ(log.Text(), "[WwiseAudio] Exit: Game objects failed to unregister.\n");
}
