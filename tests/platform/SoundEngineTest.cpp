// Our sound engine, heard through SDL's disk audio driver: banks load whole or not at all, events play
// their sound for its length at the frame they were posted, parameters scale buses, pause and resume,
// switches, the listener, and voices outliving their game object.
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/DataName.h"
#include "platform/SoundEngine.h"
#include "platform/SoundFileIO.h"
#include "tests/support/SoundTesting.h"
#include "tests/support/TempFolder.h"

using namespace R37::Platform;
using namespace R37::Testing;

namespace
{
// A single bank that every fixture test loads. LEVEL drives the Master bus along a straight curve,
// so level 50 gives half gain. Hum reuses Beep.wav and Ping reuses Long.wav, so only four distinct
// files are named. Step and StepLoop pick Quiet.wav or Loud.wav by their object's Ground switch.
// Ping is positional, and the last test finds it silent at distance 20.
const char* const kTestBank = R"({
  "Parameters": [{ "Name": "LEVEL", "Default": 100 }],
  "Switch Groups": [{ "Name": "Ground", "States": ["Soft", "Hard"], "Default": "Soft" }],
  "Buses": [{ "Name": "Master", "Curves": [{ "Parameter": "LEVEL", "Points": [[0, 0], [100, 1]] }] }],
  "Sounds": [
    { "Name": "Beep", "File": "Beep.wav" },
    { "Name": "Long", "File": "Long.wav" },
    { "Name": "Hum", "File": "Beep.wav", "Loop": true },
    { "Name": "Step", "Switch": "Ground", "Cases": { "Soft": "Quiet.wav", "Hard": "Loud.wav" } },
    { "Name": "StepLoop", "Switch": "Ground", "Loop": true, "Cases": { "Soft": "Quiet.wav", "Hard": "Loud.wav" } },
    { "Name": "Ping", "File": "Long.wav", "Positional": true, "Min Distance": 0, "Max Distance": 10 }
  ],
  "Events": [
    { "Name": "Play_Beep", "Actions": [{ "Type": "Play", "Sound": "Beep" }] },
    { "Name": "Play_Long", "Actions": [{ "Type": "Play", "Sound": "Long" }] },
    { "Name": "Play_Hum", "Actions": [{ "Type": "Play", "Sound": "Hum" }] },
    { "Name": "Pause_Hum", "Actions": [{ "Type": "Pause", "Sound": "Hum" }] },
    { "Name": "Stop_Hum", "Actions": [{ "Type": "Stop", "Sound": "Hum" }] },
    { "Name": "Play_Step", "Actions": [{ "Type": "Play", "Sound": "Step" }] },
    { "Name": "Play_StepLoop", "Actions": [{ "Type": "Play", "Sound": "StepLoop" }] },
    { "Name": "Play_Ping", "Actions": [{ "Type": "Play", "Sound": "Ping" }] }
  ]
})";

// A sine at 0.5 gives this peak through a bus at full level.
constexpr int kHalf = 16384;

// The engine is driven through free functions, so its state outlives each test; the fixture brings
// it up in Start and takes it down in TearDown so the next test begins with no engine running.
class SoundEngineTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // 0.1 s of 440 Hz holds 44 whole cycles: the loop is seamless.
        folder.Write("Beep.wav", SineWav(0.1, 0.5));
        // Beep and Long share level 0.5 and differ only in length, 0.1 s against 0.3 s, so tests
        // can tell a one-shot that plays on from one that ended.
        folder.Write("Long.wav", SineWav(0.3, 0.5));
        // Quiet and Loud peak near 0.1 × 32767 = 3277 and 0.8 × 32767 = 26214, the values the
        // switch test looks for.
        folder.Write("Quiet.wav", SineWav(0.1, 0.1));
        folder.Write("Loud.wav", SineWav(0.1, 0.8));
        folder.Write("Test.bnk", kTestBank);
    }
    // Runs after every test, failed ones too, so a test that stopped midway leaves no engine
    // running for the next.
    void TearDown() override { Stop(); }

    void Start(const std::string& driver = "disk", const SoundStreamSettings& streams = {})
    {
        // Made before the engine starts, so the driver it names is the one the engine meets at
        // start; with the disk driver the mix lands in out.raw, which Stop reads back.
        output = std::make_unique<SoundOutput>(driver, folder.path + "/out.raw");
        std::string fallback;
        // ASSERT_NO_FATAL_FAILURE ends Start, and with it the test, if a fatal check inside the
        // helper failed. The missing-driver test shows fallback gets a reason when there is no
        // device, so an empty one here means the named driver opened.
        ASSERT_NO_FATAL_FAILURE(StartSoundEngineIn(io, folder.path, fallback, streams));
        EXPECT_EQ(fallback, "");
        // Music, spatial sound and the bank come after the engine, and object 1 registered last is
        // the default target of Post.
        ASSERT_EQ(InitSoundMusic(), SoundResult::Success);
        ASSERT_EQ(InitSpatialSound(), SoundResult::Success);
        ASSERT_EQ(LoadSoundBank("Test.bnk"), SoundResult::Success);
        ASSERT_EQ(RegisterSoundObject(1), SoundResult::Success);
    }
    // Everything down; the disk file then holds every mixed frame.
    std::vector<int16_t> Stop()
    {
        // Only a running engine has objects, banks and music to release; the three steps after
        // this block run either way, so whatever else a test brought up is also taken down.
        if (IsSoundEngineRunning())
        {
            UnregisterAllSoundObjects();
            ClearSoundBanks();
            TermSoundMusic();
            TermSoundEngine();
        }
        io.Term();
        DestroySoundStreams();
        TermSoundMemory();
        // Without an output there is no disk file to read, and an empty vector is returned.
        return output ? output->Samples() : std::vector<int16_t>();
    }
    // Posts and tells the frame the voice starts at (the mixer's position at the post, taken under the
    // mixer's lock: a mix between reading the position and posting would shift every expectation).
    uint64_t Post(const std::string& eventName, SoundObjectId object = 1)
    {
        uint64_t frame = 0;
        // The engine writes the start frame through the last argument; a refused post leaves frame
        // at 0 and fails this check, named with the event.
        EXPECT_NE(PostSoundEvent(eventName, object, &frame), InvalidPlayingId) << eventName;
        return frame;
    }
    // Waits until the mixer has mixed every frame before `frame`, then ends the voices that finished, as
    // the game's frame would. A change made afterwards comes after all of it, however late this runs.
    void MixedTo(uint64_t frame)
    {
        // An EXPECT, not an ASSERT: a wait that does not succeed is reported while the test goes
        // on to its checks.
        EXPECT_TRUE(WaitForMixedFrame(frame));
        RenderSoundAudio();
    }
    // Stops everything and moves each mixer frame given to where it lies in the disk file.
    std::vector<int16_t> StopAndPlace(std::initializer_list<uint64_t*> frames)
    {
        std::vector<int16_t> samples = Stop();
        // Mixer frames count from the mixer's first mix, while the file may hold frames written
        // before it. Adding this offset lets Peak read the right part of the file, and only the
        // frames passed are moved, so a test lists every position it checks later.
        const uint64_t before = FileFramesBeforeTheMixer(samples);
        for (uint64_t* frame : frames)
            *frame += before;
        return samples;
    }

    // Members are destroyed in reverse order, so the folder holding the bank and out.raw outlives
    // io and output.
    TempFolder folder;
    SoundFileIO io;
    std::unique_ptr<SoundOutput> output;
};
}

TEST_F(SoundEngineTest, EachStageNeedsTheOnesBefore)
{
    // The dummy driver writes no file; this test only checks which calls are refused before their
    // stage is up.
    SoundOutput quiet("dummy");
    std::string fallback;
    // Streams need the sound memory, and the engine needs the streams: each is refused with
    // NotInitialized until the one before it is up.
    EXPECT_EQ(CreateSoundStreams(), SoundResult::NotInitialized);
    ASSERT_EQ(InitSoundMemory(), SoundResult::Success);
    // A second init of the memory fails instead of starting over.
    EXPECT_EQ(InitSoundMemory(), SoundResult::Fail);
    EXPECT_EQ(InitSoundEngine(SoundEngineSettings{}, fallback), SoundResult::NotInitialized);
    ASSERT_EQ(CreateSoundStreams(), SoundResult::Success);
    SoundDeviceSettings unblocked;
    unblocked.blocking = false;
    // 0 means no device: a non-blocking device is refused even once the streams exist.
    EXPECT_EQ(CreateSoundDevice(unblocked, &io), 0u) << "only blocking devices exist";
    // Banks, objects, music and posts all need the engine itself, which this test never starts.
    EXPECT_EQ(LoadSoundBank("Test.bnk"), SoundResult::NotInitialized);
    EXPECT_EQ(RegisterSoundObject(1), SoundResult::NotInitialized);
    EXPECT_EQ(InitSoundMusic(), SoundResult::NotInitialized);
    EXPECT_EQ(UnregisterAllSoundObjects(), SoundResult::NotInitialized);
    EXPECT_EQ(PostSoundEvent("Play_Beep", 1), InvalidPlayingId);

    // Initing a file IO makes it the engine's file resolver.
    ASSERT_TRUE(io.Init(SoundDeviceSettings{}));
    EXPECT_EQ(GetSoundFileResolver(), &io);
    SoundFileIO second;
    // A second IO cannot init while the first holds the device, and it does not take over as
    // resolver.
    EXPECT_TRUE(second.Init(SoundDeviceSettings{}) == false) << "one device at a time";
    EXPECT_EQ(GetSoundFileResolver(), &io) << "a resolver already set stays";
}

TEST_F(SoundEngineTest, WithoutASoundDeviceTheGameRunsSilently)
{
    // An unknown driver name leaves no device to open, so the engine starts on its silent
    // fallback.
    SoundOutput missing("no-such-driver");
    std::string fallback;
    ASSERT_NO_FATAL_FAILURE(StartSoundEngineIn(io, folder.path, fallback));
    EXPECT_NE(fallback, "") << "the reason is told";
    ASSERT_EQ(LoadSoundBank("Test.bnk"), SoundResult::Success);
    ASSERT_EQ(RegisterSoundObject(1), SoundResult::Success);
    EXPECT_NE(PostSoundEvent("Play_Beep", 1), InvalidPlayingId);
    // Frames are still mixed without a device; FramesIn(0.05) of them must pass for the wait to
    // succeed.
    EXPECT_TRUE(WaitForMixedFrame(FramesIn(0.05))) << "mixed at the silent output's pace";
}

TEST_F(SoundEngineTest, ABankLoadsWholeOrNotAtAll)
{
    // Each starts with the tag of its format and stops there, so the file is found but cannot be
    // decoded: InvalidFile, not FileNotFound.
    folder.Write("Noise.wav", "RIFF, but nothing after it");
    folder.Write("Noise.ogg", "OggS, but nothing after it");
    // A well-formed bank whose one sound file is never written, so its event is read before the
    // load fails.
    const std::string gone = R"({"Sounds": [{"Name": "Gone", "File": "Gone.wav"}],
                                 "Events": [{"Name": "Play_Gone", "Actions": [{"Type": "Play", "Sound": "Gone"}]}]})";
    struct Case
    {
        const char* file;
        std::string text; // empty: not written
        SoundResult expected;
    } cases[] = {
        {"Missing.bnk", "", SoundResult::FileNotFound},
        {"Broken.bnk", R"({"Sounds": [)", SoundResult::InvalidFile},
        {"WrongType.bnk", R"({"Sounds": 3})", SoundResult::InvalidFile},
        {"NoFile.bnk", gone, SoundResult::FileNotFound},
        {"BadAudio.bnk", R"({"Sounds": [{"Name": "Bad", "File": "Noise.wav"}]})", SoundResult::InvalidFile},
        {"BadOgg.bnk", R"({"Sounds": [{"Name": "Bad", "File": "Noise.ogg"}]})", SoundResult::InvalidFile},
        {"UnknownSound.bnk", R"({"Events": [{"Name": "Play_X", "Actions": [{"Type": "Play", "Sound": "X"}]}]})",
         SoundResult::InvalidFile},
        {"UnknownAction.bnk", R"({"Events": [{"Name": "Jump_Beep", "Actions": [{"Type": "Jump", "Sound": "Beep"}]}]})",
         SoundResult::InvalidFile},
        {"UnknownState.bnk", R"({"Sounds": [{"Name": "S", "Switch": "Ground", "Cases": {"Mud": "Beep.wav"}}]})",
         SoundResult::InvalidFile},
        {"UnknownBus.bnk", R"({"Sounds": [{"Name": "S", "File": "Beep.wav", "Bus": "Music"}]})",
         SoundResult::InvalidFile},
        {"Test.bnk", kTestBank, SoundResult::Success}, // loaded again: nothing changes
    };
    // The dummy driver: this test reads no samples, only load results and posts.
    Start("dummy");
    for (const Case& c : cases)
    {
        // Missing.bnk alone has empty text and is never written, which is how it gets
        // FileNotFound.
        if (!c.text.empty())
            folder.Write(c.file, c.text);
        // All cases run on one engine that already loaded Test.bnk in Start, so each failed load
        // must leave the banks already there in place, as the later post of pLaY_bEeP requires.
        EXPECT_EQ(LoadSoundBank(c.file), c.expected) << c.file;
    }
    // Play_Gone was read from NoFile.bnk before its sound failed, yet it cannot be posted.
    EXPECT_EQ(PostSoundEvent("Play_Gone", 1), InvalidPlayingId) << "nothing of a failed bank is kept";
    EXPECT_EQ(PostSoundEvent("Play_Nothing", 1), InvalidPlayingId);
    // Object 99 was never registered, so even a known event on it is refused.
    EXPECT_EQ(PostSoundEvent("Play_Beep", 99), InvalidPlayingId) << "unregistered object";
    EXPECT_NE(PostSoundEvent("pLaY_bEeP", 1), InvalidPlayingId) << "names match without case";

    folder.Write("Extra.bnk", R"({"Events": [{"Name": "Play_Again", "Actions": [{"Type": "Play", "Sound": "Beep"}]}]})");
    // Extra.bnk plays Beep, which only Test.bnk defines.
    EXPECT_EQ(LoadSoundBank("Extra.bnk"), SoundResult::Success) << "a later bank may use an earlier one's sounds";
    EXPECT_EQ(ClearSoundBanks(), SoundResult::Success);
    // Clearing drops every bank, the test bank included.
    EXPECT_EQ(PostSoundEvent("Play_Beep", 1), InvalidPlayingId);
}

// NormalSoundFileName and the engine's IsSafeDataName must agree on every name: an accepted name
// comes back in its normal form, a refused one leaves an empty result.
TEST(SoundFileNameTest, ANameIsAPathBelowTheBaseByTheRuleOfEveryDataName)
{
    const struct
    {
        const char* name;
        const char* normal; // null: refused
    } cases[] = {
        {"Hit.wav", "Hit.wav"},
        {"./Hit.wav", "Hit.wav"},
        {".//Hit.wav", "Hit.wav"},
        {"Sub/.//./Hit.wav", "Sub/Hit.wav"},
        {"Sub/", "Sub"},
        {"..Hit.wav", "..Hit.wav"},
        {"../Hit.wav", nullptr},
        {"Sub/../../Hit.wav", nullptr},
        {"Sub/../Hit.wav", nullptr},
        {"..\\Hit.wav", nullptr},
        {"/etc/passwd", nullptr},
        {"\\Hit.wav", nullptr},
    };
    for (const auto& c : cases)
    {
        std::string normal;
        // Dot and empty segments are dropped and a trailing slash trimmed, while any '..' segment
        // is refused, even one that stays below the base as in Sub/../Hit.wav; '..Hit.wav' is an
        // ordinary name. Both slash kinds separate segments, and a name starting with either is
        // refused.
        EXPECT_EQ(NormalSoundFileName(c.name, normal), c.normal != nullptr) << c.name;
        EXPECT_EQ(normal, c.normal ? c.normal : "") << c.name;
        EXPECT_EQ(R37::IsSafeDataName(c.name), c.normal != nullptr) << c.name << ": the engine's rule";
    }
}

TEST_F(SoundEngineTest, ABankNamesNoFileOutsideItsFolderAndOneFileOnce)
{
    // Beep, Long, Quiet and Loud of the test bank fill the store.
    SoundStreamSettings streams;
    // Four files are already held, so the dotted names below that load must be taken as Beep, Long
    // and Quiet themselves rather than as new files needing a fifth slot.
    streams.maxCachedFiles = 4;
    Start("dummy", streams);
    io.AddBasePath(folder.path + "/Banks"); // "../Beep.wav" from here is a real sound, outside
    // Each bank holds one sound named Other with the given file, and an event that plays it.
    auto bank = [](const std::string& file) {
        return R"({"Sounds": [{"Name": "Other", "File": ")" + file +
               R"("}], "Events": [{"Name": "Play_Other", "Actions": [{"Type": "Play", "Sound": "Other"}]}]})";
    };
    const struct
    {
        std::string file;
        SoundResult expected;
    } cases[] = {
        {"../Beep.wav", SoundResult::InvalidFile},
        {"Sub/../../Beep.wav", SoundResult::InvalidFile},
        {folder.path + "/Beep.wav", SoundResult::InvalidFile},
        {"./Beep.wav", SoundResult::Success},
        {".//Long.wav", SoundResult::Success},
        {"././Quiet.wav", SoundResult::Success},
    };
    int written = 0;
    for (const auto& c : cases)
    {
        // A new bank file for each case, numbered from 1, written under Banks so its sound names
        // resolve from there.
        const std::string name = "Other" + std::to_string(++written) + ".bnk";
        folder.Write("Banks/" + name, bank(c.file));
        std::string reason;
        EXPECT_EQ(LoadSoundBank(name, &reason), c.expected) << c.file << ": " << reason;
        // A refused name is reported just as the bank wrote it, absolute path included.
        if (c.expected != SoundResult::Success)
            EXPECT_EQ(reason, "sound file name outside the bank folder: \"" + c.file + "\"");
        else
            EXPECT_NE(PostSoundEvent("Play_Other", 1), InvalidPlayingId) << c.file;
    }
}

TEST_F(SoundEngineTest, TheDecodedSoundOfAllBanksTogetherIsBounded)
{
    // The test bank holds 0.6 s at 22,050 Hz; room for 0.1 s more.
    SoundStreamSettings streams;
    // 13230 is 0.6 s × 22050 Hz: Beep, Long, Quiet and Loud each counted once, though Hum and Ping
    // name Beep.wav and Long.wav again.
    streams.maxDecodedSamples = 13230 + 2500;
    Start("dummy", streams);
    folder.Write("More.wav", SineWav(0.1, 0.5));
    folder.Write("Most.wav", SineWav(0.1, 0.5));
    // More.bnk names More.wav twice, once as ./More.wav, and is charged once: 2205 of the 2500
    // spare samples.
    folder.Write("More.bnk", R"({"Sounds": [{"Name": "More", "File": "More.wav"}, {"Name": "Again", "File": "./More.wav"}]})");
    folder.Write("Most.bnk", R"({"Sounds": [{"Name": "Most", "File": "Most.wav"}]})");
    std::string reason;
    EXPECT_EQ(LoadSoundBank("More.bnk", &reason), SoundResult::Success) << reason;
    EXPECT_EQ(LoadSoundBank("Most.bnk", &reason), SoundResult::InvalidFile);
    // 295 = 2500 − 2205, and Most.wav's 2205 samples do not fit, so Most.bnk is refused whole.
    EXPECT_EQ(reason, "\"Most.wav\": decodes to more than the 295 samples of sound left to hold");
    ASSERT_EQ(ClearSoundBanks(), SoundResult::Success);
    EXPECT_EQ(LoadSoundBank("Most.bnk", &reason), SoundResult::Success) << "cleared banks give their room back";
}

TEST_F(SoundEngineTest, APostedSoundIsHeardFromItsFrameForItsLength)
{
    Start();
    // A little is mixed first, so the voice starts after frame 0 and there is a span before it to
    // prove silent.
    MixedTo(FramesIn(0.05));
    uint64_t start = Post("PLAY_BEEP");
    const uint64_t length = FramesIn(0.1);
    // A further 0.1 s is mixed past the beep's end, the stretch the silence-after check reads.
    MixedTo(start + length + FramesIn(0.1));
    std::vector<int16_t> samples = StopAndPlace({&start});

    // Peak takes a range of frames; samples.size() / 2 is the frame count of the interleaved
    // stereo file. kHalf / 50 allows about 2%, here 327.
    EXPECT_EQ(Peak(samples, 0, start), 0) << "silence before";
    // The sound reaches the file within 2 frames of the posted frame.
    EXPECT_LE(FirstLoudFrame(samples, 0), start + 2);
    EXPECT_NEAR(Peak(samples, start, start + length), kHalf, kHalf / 50);
    EXPECT_NEAR(Peak(samples, start + length - 200, start + length), kHalf, kHalf / 50) << "to its end";
    EXPECT_EQ(Peak(samples, start + length + 2, samples.size() / 2), 0) << "silence after";
}

TEST_F(SoundEngineTest, AParameterScalesTheBusItsCurveIsOn)
{
    Start();
    struct Step
    {
        float level;
        int peak;
    } steps[] = {{100, kHalf}, {50, kHalf / 2}, {0, 0}};
    const uint64_t length = FramesIn(0.1);
    std::vector<uint64_t> starts;
    for (const Step& step : steps)
    {
        // Set as level and read back as LEVEL: parameter names match without case.
        ASSERT_EQ(SetSoundParameter("level", step.level), SoundResult::Success);
        starts.push_back(Post("Play_Beep"));
        MixedTo(starts.back() + length); // the level changes again only once this beep is mixed
    }
    float read = -1;
    EXPECT_EQ(GetSoundParameter("LEVEL", read), SoundResult::Success);
    EXPECT_EQ(read, 0.0f);
    std::vector<int16_t> samples = StopAndPlace({&starts[0], &starts[1], &starts[2]});
    for (size_t i = 0; i < starts.size(); ++i)
        EXPECT_NEAR(Peak(samples, starts[i], starts[i] + length), steps[i].peak, kHalf / 50)
            << "level " << steps[i].level;
}

TEST_F(SoundEngineTest, PauseHoldsALoopAndPlayBringsTheSameVoiceBack)
{
    Start();
    const uint64_t span = FramesIn(0.1);
    uint64_t played = Post("Play_Hum");
    MixedTo(played + span);
    uint64_t paused = Post("Pause_Hum");
    MixedTo(paused + span);
    // Paused, the voice still exists: it is held, not ended.
    EXPECT_EQ(CountSoundVoices(1), 1);
    uint64_t resumed = Post("Play_Hum");
    EXPECT_EQ(CountSoundVoices(1), 1) << "resumed, not doubled";
    MixedTo(resumed + span);
    uint64_t stopped = Post("Stop_Hum");
    MixedTo(stopped + span);
    EXPECT_EQ(CountSoundVoices(1), 0);
    std::vector<int16_t> samples = StopAndPlace({&played, &paused, &resumed, &stopped});

    // A pause or stop fades over 0.01 s, plus 2 frames of margin for where the fade begins; the
    // checks start after it, so only the settled level is measured.
    const uint64_t fade = FramesIn(0.01) + 2;
    EXPECT_NEAR(Peak(samples, played, paused), kHalf, kHalf / 50);
    EXPECT_EQ(Peak(samples, paused + fade, resumed), 0) << "silent while paused";
    EXPECT_NEAR(Peak(samples, resumed + fade, stopped), kHalf, kHalf / 50);
    EXPECT_EQ(Peak(samples, stopped + fade, samples.size() / 2), 0);
}

TEST_F(SoundEngineTest, UnregisteringLetsVoicesFinishButTakesNoNewPosts)
{
    Start();
    ASSERT_EQ(RegisterSoundObject(2), SoundResult::Success);
    ASSERT_EQ(RegisterSoundObject(3), SoundResult::Success);
    const uint64_t fade = FramesIn(0.01) + 2;
    const uint64_t cycle = FramesIn(0.1);
    // Long.wav's 0.3 s, the length of Play_Long's one-shot.
    const uint64_t length = FramesIn(0.3);

    // A paused voice nothing can resume, then a loop: each let go with its object.
    Post("Play_Hum", 3);
    const uint64_t paused = Post("Pause_Hum", 3);
    MixedTo(paused + fade); // faded out: paused, not pausing
    const uint64_t looped = Post("Play_Hum", 2);
    ASSERT_EQ(UnregisterSoundObject(3), SoundResult::Success);
    EXPECT_EQ(CountSoundVoices(3), 0) << "a paused voice nothing can resume is dropped";
    uint64_t loopGone = 0;
    // The engine writes the mixer frame of the release into loopGone.
    ASSERT_EQ(UnregisterSoundObject(2, &loopGone), SoundResult::Success);
    // The end of the cycle it was let go in.
    uint64_t loopEnd = looped + cycle * ((loopGone - looped) / cycle + 1);
    MixedTo(loopEnd + FramesIn(0.05));
    EXPECT_EQ(CountSoundVoices(2), 0) << "the loop ended with its cycle";

    // A one-shot let go as it starts.
    uint64_t start = Post("Play_Long");
    uint64_t gone = 0;
    // Released while the one-shot has barely started; gone receives that frame.
    ASSERT_EQ(UnregisterSoundObject(1, &gone), SoundResult::Success);
    // The one-shot keeps its voice though its object is gone.
    EXPECT_EQ(CountSoundVoices(1), 1);
    // Object 1 is already gone, so a second unregister is refused and so is a post to it.
    EXPECT_EQ(UnregisterSoundObject(1), SoundResult::UnknownObject);
    EXPECT_EQ(PostSoundEvent("Play_Beep", 1), InvalidPlayingId);
    MixedTo(start + length + FramesIn(0.05));
    EXPECT_EQ(CountSoundVoices(1), 0);
    std::vector<int16_t> samples = StopAndPlace({&loopEnd, &start, &gone});

    EXPECT_NEAR(Peak(samples, loopEnd - cycle + 2, loopEnd - 2), kHalf, kHalf / 50) << "the loop's last cycle";
    EXPECT_EQ(Peak(samples, loopEnd + 2, start), 0) << "and nothing after it";
    // An ASSERT: had the release come in the last 200 frames, the two checks below would overlap
    // and prove nothing about playing on.
    ASSERT_LT(gone, start + length - 200) << "let go while it sounds";
    EXPECT_NEAR(Peak(samples, gone, start + length), kHalf, kHalf / 50) << "the one-shot plays on";
    EXPECT_NEAR(Peak(samples, start + length - 200, start + length), kHalf, kHalf / 50) << "to its end";
    EXPECT_EQ(Peak(samples, start + length + 2, samples.size() / 2), 0);
}

TEST_F(SoundEngineTest, SwitchesPickTheCaseAndLoopsFollowThemAtTheirBoundary)
{
    Start();
    // A state its group lacks and an unknown group both give UnknownName; an unregistered object
    // gives UnknownObject.
    EXPECT_EQ(SetSoundSwitch("Ground", "Mud", 1), SoundResult::UnknownName);
    EXPECT_EQ(SetSoundSwitch("Weather", "Hard", 1), SoundResult::UnknownName);
    EXPECT_EQ(SetSoundSwitch("Ground", "Hard", 7), SoundResult::UnknownObject);

    const uint64_t cycle = FramesIn(0.1);
    uint64_t soft = Post("Play_Step");
    MixedTo(soft + cycle);
    // Group and state names match without case.
    ASSERT_EQ(SetSoundSwitch("GROUND", "hard", 1), SoundResult::Success);
    uint64_t hard = Post("Play_Step");
    MixedTo(hard + cycle);
    ASSERT_EQ(SetSoundSwitch("Ground", "Soft", 1), SoundResult::Success);
    uint64_t loop = Post("Play_StepLoop");
    // Half a cycle in, so the switch lands inside the loop's first cycle.
    MixedTo(loop + FramesIn(0.05));
    uint64_t switched = 0;
    // switched receives the mixer frame at which the switch was made.
    ASSERT_EQ(SetSoundSwitch("Ground", "Hard", 1, &switched), SoundResult::Success);
    // With cycle 4410, loop 1000 and switched 3205: 2205 / 4410 = 0, so boundary = 1000 + 4410 =
    // 5410, the end of the first cycle.
    uint64_t boundary = loop + cycle * ((switched - loop) / cycle + 1); // the first turn after the switch
    MixedTo(boundary + cycle);
    std::vector<int16_t> samples = StopAndPlace({&soft, &hard, &loop, &boundary});

    // Quiet peaks near 3277 and Loud near 26214, both through the Master bus at LEVEL's default of
    // 100, full gain.
    EXPECT_NEAR(Peak(samples, soft, soft + cycle), 3277, 80);
    EXPECT_NEAR(Peak(samples, hard, hard + cycle), 26214, 300);
    EXPECT_NEAR(Peak(samples, loop, loop + cycle - 2), 3277, 80) << "the first cycle keeps its case";
    // The cycle that held the switch still plays Quiet; the 2-frame margins keep each check off
    // the seams.
    EXPECT_NEAR(Peak(samples, boundary - cycle + 2, boundary - 2), 3277, 80) << "the cycle of the switch too";
    EXPECT_NEAR(Peak(samples, boundary + 2, boundary + cycle), 26214, 300) << "the next follows the switch";
}

TEST_F(SoundEngineTest, PositionalSoundsFadeWithDistanceAndLeanToTheirSide)
{
    Start();
    ASSERT_EQ(RegisterSoundObject(2), SoundResult::Success);
    // Object 2 becomes the listener; object 1, the default target of Post, is the sound.
    ASSERT_EQ(SetDefaultSoundListener(2), SoundResult::Success);
    const uint64_t length = FramesIn(0.3);
    SoundTransform placed;
    placed.position = SoundVector{5, 0, 0};
    ASSERT_EQ(SetSoundObjectTransform(1, placed), SoundResult::Success);
    // At 5, half of Ping's Max Distance of 10, the level is halved.
    uint64_t half = Post("Play_Ping");
    MixedTo(half + length); // heard to its end before the ping moves away
    placed.position = SoundVector{-20, 0, 0};
    ASSERT_EQ(SetSoundObjectTransform(1, placed), SoundResult::Success);
    // At -20, twice the max distance away, nothing is heard.
    uint64_t far = Post("Play_Ping");
    MixedTo(far + length); // heard to its end before the listener goes
    // Releasing the listener's object leaves no listener.
    ASSERT_EQ(UnregisterSoundObject(2), SoundResult::Success);
    uint64_t alone = Post("Play_Ping");
    MixedTo(alone + length);
    std::vector<int16_t> samples = StopAndPlace({&half, &far, &alone});

    // Half way out to the right: half the level, the left side leaning away by 0.35.
    EXPECT_NEAR(Peak(samples, half, half + length, 1), kHalf / 2, kHalf / 50);
    // Channel 0 is the left: 16384 / 2 × 0.65 = 5324.8; Peak's last argument picks one channel.
    EXPECT_NEAR(Peak(samples, half, half + length, 0), kHalf / 2 * 0.65, kHalf / 50);
    EXPECT_EQ(Peak(samples, far, far + length), 0) << "beyond its reach";
    EXPECT_NEAR(Peak(samples, alone, alone + length, 0), kHalf, kHalf / 50) << "no listener: centred, full";
    EXPECT_NEAR(Peak(samples, alone, alone + length, 1), kHalf, kHalf / 50);
}
