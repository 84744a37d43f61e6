// The sound behaviours against the running sound engine: PlayAudio's start and end, WeatherAudio's
// parameters, switch and event as the weather changes, and GroundType's "Terrain" switch heard through
// a bank whose footsteps differ by ground.
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/Object.h"
#include "engine/ObjectManager.h"
#include "engine/Transform.h"
#include "engine/audio/AudioEmitter.h"
#include "engine/graphics/SpriteSource.h"
#include "engine/graphics/TilemapRenderer.h"
#include "engine/graphics/Weather.h"
#include "gameplay/GroundType.h"
#include "gameplay/PlayAudio.h"
#include "gameplay/WeatherAudio.h"
#include "platform/SoundEngine.h"
#include "tests/audio/AudioFixture.h"
#include "tests/gameplay/BehaviorWorld.h"
#include "tests/support/ImGuiCapture.h"
#include "tests/support/LogCapture.h"

using namespace R37;
using namespace R37::Testing;

namespace
{
float Parameter(const char* name)
{
    float value = -1.0f;
    EXPECT_EQ(Platform::GetSoundParameter(name, value), Platform::SoundResult::Success) << name;
    return value;
}

// An object with a Transform and, unless told otherwise, an emitter, then the given components.
Object* Audible(const std::string& name, std::vector<BaseComponent*> components, bool withEmitter = true)
{
    Object* object = new Object(name);
    object->AddComponent(new Transform());
    if (withEmitter)
        object->AddComponent(new AudioEmitter());
    for (BaseComponent* component : components)
        object->AddComponent(component);
    return object;
}

// The weather sound's own log lines while `run` runs; it writes nothing to standard output.
std::string WeatherLines(const std::function<void()>& run)
{
    std::string log;
    testing::internal::CaptureStdout();
    {
        LogCapture capture;
        run();
        log = capture.Text();
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the log, not the terminal";
    std::istringstream lines(log);
    std::string line, own;
    while (std::getline(lines, line))
        if (line.rfind("[WeatherAudio]", 0) == 0)
            own += line + "\n";
    return own;
}

class SoundBehaviorTest : public AudioFixture
{
};
}

TEST_F(SoundBehaviorTest, PlayAudioPlaysAtTheStartAndPausesAtTheEnd)
{
    StartAudio(GameFolder(), "dummy");
    struct Case
    {
        const char* json;
        const char* written; // "Audio"
        std::string readLog;
    } cases[] = {
        {R"({"Audio": "Walk"})", "Walk", ""},
        {R"({})", "NULL", "[AudioAsset] LoadAsset: Initilization already complete, cannot load new asset.\n"},
        {R"({"Audio": "Thunder"})", "NULL",
         "[AudioAsset] LoadAsset: Initilization already complete, cannot load new asset.\n"},
    };
    for (const Case& c : cases)
    {
        PlayAudio play;
        LogCapture log;
        ReadJson(play, c.json);
        EXPECT_EQ(log.Text(), c.readLog) << c.json;
        EXPECT_EQ(WriteJson(play), nlohmann::json({{"Audio", c.written}}));
        EXPECT_EQ(CaptureImGuiText([&] { play.DrawImGui(); }), std::string("Audio: ") + c.written);
    }

    // With an emitter: played as the object starts, paused as it ends.
    auto* play = new PlayAudio();
    ReadJson(*play, R"({"Audio": "Walk"})");
    std::unique_ptr<Object> radio(Audible("Radio", {play}));
    AudioEmitter* emitter = radio->GetComponent<AudioEmitter>();
    {
        LogCapture log;
        radio->Initialize();
        EXPECT_NE(log.Text().find("[AudioEmitter] EmitterTrigger: Begining to play {Walk}.\n"), std::string::npos);
        EXPECT_EQ(Platform::CountSoundVoices(emitter->gameObjectId), 1);
    }
    {
        LogCapture log;
        play->Exit();
        EXPECT_EQ(log.Text(), "[AudioEmitter] EmitterTrigger: Begining to pause {Walk}.\n");
    }
    play->enabled = false;
    std::unique_ptr<PlayAudio> copy(static_cast<PlayAudio*>(play->Clone()));
    EXPECT_EQ(copy->audio, play->audio);
    EXPECT_TRUE(copy->enabled);
    EXPECT_EQ(copy->name, "PlayAudio");
    radio->Exit();

    // Without an emitter: said at the start, silent at the end; without audio: nothing at all.
    auto* lonely = new PlayAudio();
    ReadJson(*lonely, R"({"Audio": "Walk"})");
    std::unique_ptr<Object> mute(Audible("Mute", {lonely}, false));
    std::unique_ptr<Object> quiet(Audible("Quiet", {new PlayAudio()}, false));
    LogCapture log;
    mute->Initialize();
    quiet->Initialize();
    mute->Exit();
    quiet->Exit();
    EXPECT_EQ(log.Text(), "[On Event Play Sound] Emitter for {Mute " + std::to_string(mute->id) + "} does not exist.\n");
}

TEST_F(SoundBehaviorTest, WeatherAudioFollowsTheStrongestLayerAndTheHighestIntensity)
{
    StartAudio(GameFolder(), "disk");
    auto* weather = new Weather();
    weather->nodes.resize(2);
    weather->nodes[0].name = "Rain";
    weather->nodes[1].name = "wind"; // the type is read in any case; the switch name is ours
    auto* audioBehavior = new WeatherAudio();
    std::unique_ptr<Object> sky(Audible("Sky", {weather, audioBehavior}));
    sky->GetComponent<AudioEmitter>()->Initialize();

    struct Step
    {
        float rain, wind;
        const char* logged;
        float rainParameter, windParameter;
        bool playing;
    } steps[] = {
        {0.3f, 0.0f, "[WeatherAudio] Weather \"Rain\"\n", 0.0f, 0.0f, true}, // the intensity went out under None
        {0.35f, 0.0f, "", 3.5f, 0.0f, true},
        {0.2f, 0.6f, "[WeatherAudio] Weather \"Wind\"\n", 6.0f, 0.0f, false}, // still to the rain parameter
        {0.2f, 0.7f, "", 6.0f, 7.0f, false},
        {0.0f, 0.0f, "[WeatherAudio] Weather \"None\"\n", 6.0f, 0.0f, false}, // None plays and pauses at once
    };
    std::vector<MixedSpan> changes; // what each step changed took effect inside its span
    for (const Step& step : steps)
    {
        weather->nodes[0].intensity = step.rain;
        weather->nodes[1].intensity = step.wind;
        const std::string logged =
            WeatherLines([&] { changes.push_back(Bracket([&] { audioBehavior->Update(0.0f); })); });
        EXPECT_EQ(logged, step.logged) << step.rain << " " << step.wind;
        EXPECT_FLOAT_EQ(Parameter("RAIN_INTENSITY"), step.rainParameter) << step.rain << " " << step.wind;
        EXPECT_FLOAT_EQ(Parameter("WIND_INTENSITY"), step.windParameter) << step.rain << " " << step.wind;
        EXPECT_EQ(audioBehavior->playing, step.playing);
        After(0.4);
    }

    // A Weather that was never started, on an emitter that was never registered: the switch fails.
    auto* other = new WeatherAudio();
    auto* drizzle = new Weather();
    drizzle->nodes.resize(1);
    drizzle->nodes[0].name = "RAIN";
    drizzle->nodes[0].intensity = 0.1f;
    std::unique_ptr<Object> unregistered(Audible("Unregistered", {drizzle, other}));
    // And no Weather at all: nothing happens.
    auto* blind = new WeatherAudio();
    std::unique_ptr<Object> clear(Audible("Clear", {blind}));
    EXPECT_EQ(WeatherLines([&] {
                  other->Update(0.0f);
                  blind->Update(0.0f);
              }),
              "[WeatherAudio] Weather \"Rain\"\n[WeatherAudio] The sound engine refused the switch \"Rain\"\n");
    EXPECT_EQ(other->weatherType, WeatherAudio::Rain);
    EXPECT_EQ(blind->intensity, 10.0f);
    EXPECT_EQ(blind->weatherType, WeatherAudio::None);

    sky->Exit();
    std::vector<int16_t> samples = StopAudio();
    PlaceInFile(samples, changes);
    const uint64_t settle = 4096; // a level change spreads over a device buffer
    EXPECT_GT(Peak(samples, changes[1].to + settle, changes[2].from), 500) << "rain at 3.5 is heard";
    EXPECT_EQ(Peak(samples, changes[2].to + settle, changes[4].from), 0) << "paused at the change to wind";
}

TEST_F(SoundBehaviorTest, TheTerrainSwitchChoosesTheFootsteps)
{
    // Steps of a level of their own on dirt, stone and no known ground; silent on anything else.
    TempFolder game;
    game.Write("Assets/Banks/Init.bnk", "{}");
    game.Write("Assets/Banks/Dirt.wav", SineWav(0.1, 0.25));
    game.Write("Assets/Banks/Stone.wav", SineWav(0.1, 0.5));
    game.Write("Assets/Banks/Nowhere.wav", SineWav(0.1, 0.125));
    game.Write("Assets/Banks/Quiet.wav", SineWav(0.1, 0.0));
    game.Write("Assets/Banks/Main.bnk", R"({
        "Switch Groups": [{"Name": "Terrain", "States": ["Invalid", "Dirt", "Flower", "Grass", "Stairs", "Stone"],
                           "Default": "Grass"}],
        "Sounds": [{"Name": "Step", "Loop": true, "File": "Quiet.wav", "Switch": "Terrain",
                    "Cases": {"Dirt": "Dirt.wav", "Stone": "Stone.wav", "Invalid": "Nowhere.wav"}}],
        "Events": [{"Name": "Play_Step", "Actions": [{"Type": "Play", "Sound": "Step"}]}]})");
    game.Write("Assets/Banks/BankInfo.json",
               R"({"SoundBanksInfo": {"SoundBanks": [{"ShortName": "Main", "IncludedEvents": [{"Name": "Play_Step"}]}]}})");
    game.Write("Data/Ground.json", R"({"Files": [{"Filename": "Ground.png", "Tiles": [
        {"Index": 0, "Type": "Grass"}, {"Index": 1, "Type": "Dirt"}, {"Index": 2, "Type": "Stone"}]}]})");
    StartAudio(game.path, "disk");

    SpriteSource sheet("Ground.png");
    auto* layer = new TilemapRenderer();
    layer->width = 3;
    layer->height = 1;
    layer->tiles = {1, 2, 3};
    layer->tilesets = {{1, &sheet, nullptr}};
    auto* ground = new GroundType();
    ReadJson(*ground, R"({"Ground Type Info": "Data/Ground.json"})");
    ObjectManager manager;
    Object* walker = Audible("Walker", {ground});
    manager.AddObject(Audible("TilemapRender-Ground", {layer}, false));
    manager.AddObject(walker);
    manager.Update(0.0f);
    walker->GetComponent<AudioEmitter>()->Play("Step");

    Transform* transform = walker->GetComponent<Transform>();
    const float columns[] = {0.0f, 1.0f, 2.0f, 7.0f, 0.0f}; // grass (as at the start), dirt, stone, off, grass
    std::vector<MixedSpan> moves; // each switch of ground took effect inside its span
    for (float column : columns)
    {
        transform->translation = Vec2{column, 0.0f};
        moves.push_back(Bracket([&] { manager.Update(0.0f); }));
        After(0.4);
    }
    moves.push_back(Bracket([] {}));
    manager.Exit();
    std::vector<int16_t> samples = StopAudio();
    PlaceInFile(samples, moves);

    // The loop takes the new case at its next turn, a tenth of a second on, and keeps it until the
    // next move.
    const uint64_t settle = FramesIn(0.1) + 4096;
    const int expected[] = {0, 8192, 16384, 4096, 0};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(Peak(samples, moves[i].to + settle, moves[i + 1].from), expected[i], 1200)
            << "column " << columns[i];
}
