// The small behaviours in a running world, and what every behaviour of this family writes back and
// copies.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/AliasSystem.h"
#include "engine/InputSystem.h"
#include "gameplay/ChangeSceneOnKey.h"
#include "gameplay/ChangeTimeScaleOnSpawn.h"
#include "gameplay/DestroySelfOnTime.h"
#include "gameplay/EmoteSwap.h"
#include "gameplay/OnEventAlterEnabled.h"
#include "gameplay/OnEventChangeScene.h"
#include "gameplay/OnEventChangeTranslation.h"
#include "gameplay/OnEventDelete.h"
#include "gameplay/OnEventPlayAnimation.h"
#include "gameplay/OnEventPlaySound.h"
#include "gameplay/OnEventSpawn.h"
#include "gameplay/OnEventSwapSprite.h"
#include "tests/engine/ProbeComponent.h"
#include "tests/gameplay/BehaviorWorld.h"
#include "tests/support/ImGuiCapture.h"
#include "tests/support/LogCapture.h"

using namespace R37;
using R37::Testing::CaptureImGuiText;
using R37::Testing::LogCapture;
using R37::Testing::ReadJson;
using R37::Testing::WriteJson;

namespace
{
// Keeps the frame times its object is given.
class TimeProbe : public BaseComponent
{
public:
    // Keeps the base name "TimeProbe", which differs from the names the behaviours under test give
    // themselves.
    TimeProbe() : BaseComponent("TimeProbe") {}
    BaseComponent* Clone() const override { return new TimeProbe(*this); }
    // Records every dt its object passes down, so the time-scale test can read the scaled frame
    // time from times.back().
    void Update(float dt) override { times.push_back(dt); }
    std::vector<float> times;
};

class SmallBehaviorTest : public R37::Testing::BehaviorWorld
{
};
}

// Time is 2 scaled seconds and the scene runs at 0.5, so destruction takes 4 s of wall time,
// counted only while the behaviour is enabled.
TEST_F(SmallBehaviorTest, DestroySelfOnTimeCountsScaledTime)
{
    auto* timed = new DestroySelfOnTime();
    ReadJson(*timed, R"({"Time": 2})");
    Object* leaf = Place("Leaf", {timed});
    // A zero-length frame starts the object before the scale changes, so no time is counted yet.
    Frame(0.0f);
    scenes->current->timeScale = 0.5f;
    // The 10 s frame while disabled must add nothing; counted, it would be 5 scaled seconds and
    // destroy the leaf long before the check.
    timed->enabled = false;
    Frame(10.0f);
    timed->enabled = true;
    for (int frame = 0; frame < 7; ++frame)
        Frame(0.5f);
    EXPECT_FALSE(leaf->destroyed) << "3.5 s at half speed is 1.75 s of scaled time";
    // The eighth half-second frame brings wall time to 4.0 and scaled time to 2.0, exactly Time,
    // so reaching the limit is enough.
    Frame(0.5f);
    EXPECT_TRUE(leaf->destroyed) << "4 s of wall time at half speed";

    // No JSON is read, so Time keeps its default and the object goes in its first update.
    Object* spark = Place("Spark", {new DestroySelfOnTime()});
    Frame(0.0f);
    EXPECT_TRUE(spark->destroyed) << "time 0 goes in the first update, even with no time passing";
}

TEST_F(SmallBehaviorTest, ChangeTimeScaleOnSpawnSetsTheSceneScaleWhenItsObjectStarts)
{
    auto* probe = new TimeProbe();
    Place("Clock", {probe});
    // Starts the clock first, so later frames show only the scaled dt it receives.
    Frame(0.0f);

    auto* slow = new ChangeTimeScaleOnSpawn();
    ReadJson(*slow, R"({"Time Scale": 0.25})");
    Place("Slow", {slow});
    // The scale is set when the Slow object starts, which happens in this frame, before any time
    // passes.
    Frame(0.0f);
    EXPECT_FLOAT_EQ(scenes->current->timeScale, 0.25f);
    // 0.5 s of wall time at scale 0.25 reaches the probe as 0.125 s.
    Frame(0.5f);
    EXPECT_FLOAT_EQ(probe->times.back(), 0.125f);

    Place("Stop", {new ChangeTimeScaleOnSpawn()});
    // The first frame starts Stop and sets the scale to 0; the second shows 0.5 × 0 reaching the
    // probe.
    Frame(0.0f);
    Frame(0.5f);
    EXPECT_FLOAT_EQ(probe->times.back(), 0.0f) << "without \"Time Scale\" the scene's time stops";
}

TEST_F(SmallBehaviorTest, ChangeSceneOnKeyActsInTheFrameItsActionIsPressed)
{
    InputSystem* input = Add(new InputSystem());
    AliasSystem* aliases = Add(new AliasSystem());
    // The START alias is bound to the 'E' key; "NOT BOUND" is left without any binding.
    aliases->AddKeyAlias("START", 'E');
    // The target scene has a file, so the change has something to load.
    folder.Write("Data/Scenes/Forest.json", "{}");
    auto* onKey = new ChangeSceneOnKey();
    ReadJson(*onKey, R"({"Alias": "START", "Scene": "Forest"})");
    auto* unbound = new ChangeSceneOnKey();
    ReadJson(*unbound, R"({"Alias": "NOT BOUND", "Scene": "Cave"})");
    // The unbound behaviour comes first, so the test also shows it neither acts nor stops the
    // bound one after it.
    Place("Title", {unbound, onKey});
    Frame(0.0f);
    // pending equal to current means no scene change is queued.
    EXPECT_EQ(scenes->pending, scenes->current);

    input->currentKeys['E'] = true;
    Frame(0.0f);
    // The change is queued in the same frame the key is down, not one frame later.
    ASSERT_NE(scenes->pending, scenes->current);
    EXPECT_EQ(scenes->pending->name, "Forest");
    // The queued scene becomes current on the following frame.
    Frame(0.0f);
    EXPECT_EQ(scenes->current->name, "Forest");
}

TEST_F(SmallBehaviorTest, SettingsSurviveAWriteAndARead)
{
    // Gives "Wave" a file, so the animation case resolves to an asset instead of "NULL".
    folder.Write("Data/Animations/Wave.json", R"({"Commands": []})");
    struct Case
    {
        std::function<BaseComponent*()> make;
        const char* read;
        const char* written;
        // Reading an absent "Key" adds an empty key, and "Keys" is written without "Key": each round
        // trip of the key list adds one more empty key.
        bool readsBackTheSame = true;
    };
    // Absent fields come back as their defaults: "NULL" for asset and archetype names, zero
    // positions and delays, and a time scale of 0.
    const Case cases[] = {
        {[] { return new OnEventAlterEnabled(); },
         R"({"Keys": ["Dawn", "Rooster"], "Key": "Bell", "Components": [
             {"Name": "Lamp", "Is Enabled": false, "Alter On Init": false, "Delay": 1.5}]})",
         R"({"Keys": ["Dawn", "Rooster", "Bell"], "Components": [
             {"Name": "Lamp", "Is Enabled": false, "Alter On Init": false, "Delay": 1.5}]})",
         false},
        {[] { return new OnEventAlterEnabled(); }, R"({})", R"({"Keys": [""]})", false},
        {[] { return new OnEventSpawn(); },
         R"({"Key": "Shake", "Archetypes": [{"Name": "Leaf", "Position": [1, -2], "Delay": 0.5}, {}]})",
         R"({"Key": "Shake", "Archetypes": [{"Name": "Leaf", "Position": [1, -2], "Delay": 0.5},
             {"Name": "NULL", "Position": [0, 0], "Delay": 0}]})"},
        {[] { return new OnEventDelete(); }, R"({"Key": "Chop", "Delay": 2})", R"({"Key": "Chop", "Delay": 2})"},
        {[] { return new OnEventPlayAnimation(); },
         R"({"Key": "Bell", "Delay": 1, "Alter On Init": true, "Animation": "Wave", "Is Looping": true,
             "Is Running": false})",
         R"({"Key": "Bell", "Delay": 1, "Alter On Init": true, "Animation": "Wave", "Is Looping": true,
             "Is Running": false})"},
        {[] { return new OnEventPlayAnimation(); }, R"({"Animation": "Nowhere"})",
         R"({"Key": "", "Delay": 0, "Alter On Init": false, "Animation": "NULL", "Is Looping": false,
             "Is Running": true})"},
        {[] { return new OnEventSwapSprite(); }, R"({"Save System": true, "Key": "Bloom", "Delay": 0.25})",
         R"({"Save System": true, "Key": "Bloom", "Delay": 0.25, "Sprite": "NULL"})"},
        {[] { return new OnEventPlaySound(); },
         R"({"Key": "Storm", "Sounds": [{"Sound Name": "Rain", "Delay": 0.5}, {"Delay": 1}]})",
         R"({"Key": "Storm", "Sounds": [{"Sound Name": "Rain", "Delay": 0.5}, {"Sound Name": "NULL", "Delay": 1}]})"},
        {[] { return new DestroySelfOnTime(); }, R"({"Time": 2})", R"({"Time": 2})"},
        {[] { return new ChangeSceneOnKey(); }, R"({"Alias": "INTERACT", "Scene": "Forest"})",
         R"({"Alias": "INTERACT", "Scene": "Forest"})"},
        {[] { return new ChangeTimeScaleOnSpawn(); }, R"({})", R"({"Time Scale": 0})"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.read);
        // A fresh component per case, so no settings carry over from an earlier read.
        std::unique_ptr<BaseComponent> first(test.make());
        {
            // Scoped so it swallows only the read's log lines; the second read below is checked
            // for an empty log.
            LogCapture quiet; // the missing animation's file
            ReadJson(*first, test.read);
        }
        nlohmann::json written = WriteJson(*first);
        // Compares parsed values, so key order and whitespace in the expected text do not matter.
        EXPECT_EQ(written, nlohmann::json::parse(test.written));

        // The key-list cases would gain one more empty key on every further round trip, so they
        // stop after the first write.
        if (!test.readsBackTheSame)
            continue;
        std::unique_ptr<BaseComponent> second(test.make());
        LogCapture log;
        ReadJson(*second, written.dump());
        EXPECT_EQ(log.Text(), "") << "\"NULL\" reads back as no asset, without a search";
        // Reading what was written and writing again gives the same JSON: the settings survive the
        // round trip.
        EXPECT_EQ(WriteJson(*second), written);
    }
}

TEST_F(SmallBehaviorTest, CopiesKeepTheirSettingsAndFollowTheirNamingRule)
{
    struct Case
    {
        BaseComponent* source;
        // True: the copy keeps the source's name and enabled flag. False: it gets the class's own
        // name and starts enabled.
        bool keepsNameAndFlag;
    };
    const Case cases[] = {
        {new OnEventAlterEnabled(), true},      {new OnEventChangeScene(), true},
        {new OnEventChangeTranslation(), true}, {new OnEventDelete(), true},
        {new OnEventSpawn(), false},            {new OnEventPlayAnimation(), false},
        {new OnEventSwapSprite(), false},       {new OnEventPlaySound(), false},
        {new EmoteSwap(), false},
        {new DestroySelfOnTime(), false},       {new ChangeSceneOnKey(), false},
        {new ChangeTimeScaleOnSpawn(), false},
    };
    for (const Case& test : cases)
    {
        std::unique_ptr<BaseComponent> source(test.source);
        // Taken before the rename, so it holds the name the constructor gave.
        const std::string className = source->name;
        SCOPED_TRACE(className);
        // Both are changed from their defaults, so each copy shows which naming rule it follows.
        source->name = "Renamed";
        source->enabled = false;
        std::unique_ptr<BaseComponent> copy(source->Clone());
        EXPECT_EQ(copy->name, test.keepsNameAndFlag ? "Renamed" : className);
        EXPECT_EQ(copy->enabled, !test.keepsNameAndFlag);
        // Each copy gets an id of its own.
        EXPECT_NE(copy->id, source->id);
        // A copy belongs to no object until it is added to one.
        EXPECT_EQ(copy->owner, nullptr);
    }

    // Run-time state travels with the settings.
    OnEventAlterEnabled alter;
    ReadJson(alter, R"({"Key": "Dawn", "Components": [{"Name": "Lamp", "Delay": 3}]})");
    // Run-time state is set by hand, as if the event had armed the behaviour and time had passed.
    alter.armed = true;
    alter.timer = 1.5f;
    alter.entries[0].done = true;
    // Clone returns a BaseComponent*, so the cast is needed to read the behaviour's own fields.
    std::unique_ptr<OnEventAlterEnabled> copy(static_cast<OnEventAlterEnabled*>(alter.Clone()));
    EXPECT_TRUE(copy->armed);
    EXPECT_FLOAT_EQ(copy->timer, 1.5f);
    ASSERT_EQ(copy->entries.size(), 1u);
    EXPECT_TRUE(copy->entries[0].done);
    EXPECT_FLOAT_EQ(copy->entries[0].delay, 3.0f);
}

TEST_F(SmallBehaviorTest, InspectorsNameTheirFieldsAndAssets)
{
    // Without this file the animation could not load and the inspector would show "NULL" instead
    // of "Wave".
    folder.Write("Data/Animations/Wave.json", R"({"Commands": []})");
    struct Case
    {
        std::function<BaseComponent*()> make;
        const char* json;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {[] { return new ChangeTimeScaleOnSpawn(); }, R"({"Time Scale": 0.25})", {"Scale: 0.250000"}},
        {[] { return new OnEventPlayAnimation(); }, R"({})", {"Command Animation: NULL", "Is Looping"}},
        {[] { return new OnEventPlayAnimation(); }, R"({"Animation": "Wave"})", {"Command Animation: Wave"}},
        {[] { return new OnEventSwapSprite(); }, R"({"Key": "Bloom"})", {"Bloom", "Delay", "Sprite: NULL"}},
        {[] { return new OnEventAlterEnabled(); }, R"({"Keys": ["Dawn"], "Components": [{}]})",
         {"Keys ", "Component "}},
        {[] { return new DestroySelfOnTime(); }, R"({"Time": 2})", {"Time", "Timer", "2.000"}},
        {[] { return new ChangeSceneOnKey(); }, R"({"Alias": "START", "Scene": "Forest"})", {"START", "Forest"}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.json);
        std::unique_ptr<BaseComponent> component(test.make());
        ReadJson(*component, test.json);
        // Runs DrawImGui and collects the text it drew.
        const std::string text = CaptureImGuiText([&] { component->DrawImGui(); });
        // Each expected piece only has to appear somewhere in the text, in any order.
        for (const std::string& line : test.lines)
            EXPECT_NE(text.find(line), std::string::npos) << line << " in:\n" << text;
    }
}
