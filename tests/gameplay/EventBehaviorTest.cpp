// The event-driven behaviours in a running world: which events they hear, their countdowns, what they
// do to their object, and how they restore themselves from the event memory of a loaded game.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/audio/AudioEmitter.h"
#include "engine/graphics/CommandAnimator.h"
#include "gameplay/OnEventAlterEnabled.h"
#include "gameplay/OnEventChangeScene.h"
#include "gameplay/OnEventChangeTranslation.h"
#include "gameplay/OnEventDelete.h"
#include "gameplay/OnEventPlayAnimation.h"
#include "gameplay/OnEventPlaySound.h"
#include "gameplay/OnEventSpawn.h"
#include "gameplay/OnEventSwapSprite.h"
#include "tests/engine/ProbeComponent.h"
#include "tests/engine/WallGrid.h"
#include "tests/gameplay/BehaviorWorld.h"
#include "tests/support/LogCapture.h"

using namespace R37;
using R37::Testing::LogCapture;
using R37::Testing::Probe;
using R37::Testing::ReadJson;
using R37::Testing::ReadFile;

namespace
{
// Carries a matching name but is its own message class: handlers of GenericEvent never see it.
struct NamedCue : GenericEvent
{
    // The name equals the key used throughout the first test, so a reaction to this cue could only
    // come from matching by name while ignoring the message class.
    NamedCue() : GenericEvent("Gate Open") {}
};

// Builds the component with new and fills it from JSON through ReadJson; every caller passes the
// returned pointer on to Place or keeps it only to inspect the component afterwards.
template <typename T>
T* Configure(const std::string& json)
{
    T* component = new T();
    ReadJson(*component, json);
    return component;
}

// Clears enabled and hands back the same probe so it can be built inline in a Place list; used for
// entries whose expected end state is enabled, so a switch to true is visible.
Probe* Disabled(Probe* probe)
{
    probe->enabled = false;
    return probe;
}

// Adds nothing of its own; Place, Frame, Send, LoadGameRemembering, Manager, folder, events,
// scenes and saves all come from BehaviorWorld.
class EventBehaviorTest : public R37::Testing::BehaviorWorld
{
};
}

// Eight behaviours are placed disabled; each must arm on its exact key and stay unarmed on near
// misses and on a cue of another class.
TEST_F(EventBehaviorTest, OnlyTheExactKeyReachesThemEvenWhileDisabled)
{
    auto* alter = Configure<OnEventAlterEnabled>(R"({"Key": "Gate Open"})");
    auto* spawn = Configure<OnEventSpawn>(R"({"Key": "Gate Open"})");
    auto* remove = Configure<OnEventDelete>(R"({"Key": "Gate Open"})");
    auto* move = Configure<OnEventChangeTranslation>(R"({"Key": "Gate Open"})");
    auto* animate = Configure<OnEventPlayAnimation>(R"({"Key": "Gate Open"})");
    auto* swap = Configure<OnEventSwapSprite>(R"({"Key": "Gate Open"})");
    auto* sound = Configure<OnEventPlaySound>(R"({"Key": "Gate Open"})");
    auto* change = Configure<OnEventChangeScene>(R"({"Key": "Gate Open", "Scene": "Forest"})");
    // Seven behaviours are judged by their armed flag; the scene change is judged instead by the
    // scene manager holding a pending scene that differs from the current one.
    const std::vector<std::pair<BaseComponent*, std::function<bool()>>> members = {
        {alter, [=] { return alter->armed; }},
        {spawn, [=] { return spawn->armed; }},
        {remove, [=] { return remove->armed; }},
        {move, [=] { return move->armed; }},
        {animate, [=] { return animate->armed; }},
        {swap, [=] { return swap->armed; }},
        {sound, [=] { return sound->armed; }},
        {change, [=] { return scenes->pending != scenes->current; }},
    };
    std::vector<BaseComponent*> components;
    for (const auto& member : members)
    {
        // Disabled before placing, so the test shows that hearing the key does not depend on
        // enabled.
        member.first->enabled = false;
        components.push_back(member.first);
    }
    Place("Gate", components);
    // One zero-length update lets the placed object start before any event is sent; every test
    // below keeps this order of Place, Frame, then Send.
    Frame(0.0f);

    // The misses differ from the key by letter case, by a trailing or leading space, by being a
    // prefix, or by being empty.
    for (const char* near : {"gate open", "Gate Open ", " Gate Open", "Gate", ""})
        Send(near);
    NamedCue cue;
    events->Send(&cue);
    for (const auto& member : members)
        EXPECT_FALSE(member.second()) << member.first->name << " reacted to a near miss or another class";

    // The exact key now arms every member even though enabled is still false on all of them.
    Send("Gate Open");
    for (const auto& member : members)
        EXPECT_TRUE(member.second()) << member.first->name << " ignored its key while disabled";
}

TEST_F(EventBehaviorTest, AlterEnabledSwitchesEachEntryAtItsDelayAndRestartsOnAnotherEvent)
{
    // The Nowhere entry has no matching component on the Hill object and leaves its fields at
    // their defaults; the other entries must still fire on schedule around it.
    auto* alter = Configure<OnEventAlterEnabled>(R"({"Key": "Dawn", "Components": [
        {"Name": "Lamp", "Is Enabled": false, "Alter On Init": false, "Delay": 0},
        {"Name": "Bird", "Is Enabled": true, "Alter On Init": false, "Delay": 1},
        {"Name": "Nowhere", "Delay": 1},
        {"Name": "Song", "Is Enabled": true, "Alter On Init": false, "Delay": 2}]})");
    Probe* lamp = new Probe("Lamp");
    Probe* bird = Disabled(new Probe("Bird"));
    Probe* song = Disabled(new Probe("Song"));
    Place("Hill", {alter, lamp, bird, song});
    Frame(0.0f);
    Send("Dawn");

    Frame(0.0f);
    EXPECT_FALSE(lamp->enabled) << "delay 0 fires in the first update, even with no time passing";
    EXPECT_FALSE(bird->enabled);
    // Bird trace: 0.75 s is below its delay of 1, so it stays off; the next 0.25 s brings the
    // timer to exactly 1.0, and reaching the delay is enough to fire it.
    Frame(0.75f);
    EXPECT_FALSE(bird->enabled);
    Frame(0.25f);
    EXPECT_TRUE(bird->enabled) << "fires when the timer reaches the delay";
    // The song's timer is at 1.0 against a delay of 2.
    EXPECT_FALSE(song->enabled);

    // A second event restarts every entry from a zero timer.
    lamp->enabled = true;
    // Both are reset to the opposite of their end states so that a second firing is visible.
    bird->enabled = false;
    Send("Dawn");
    // The lamp fires again at zero, but the bird does not: its timer restarted at 0 rather than
    // continuing from the earlier 1.0.
    Frame(0.0f);
    EXPECT_FALSE(lamp->enabled);
    EXPECT_FALSE(bird->enabled);
    Frame(1.0f);
    EXPECT_TRUE(bird->enabled);
    EXPECT_FALSE(song->enabled) << "the song's delay counts from the second event";
    // The song reaches 2.0 s after the second event, yet the component stays armed until one more
    // update.
    Frame(1.0f);
    EXPECT_TRUE(song->enabled);
    EXPECT_TRUE(alter->armed) << "it disarms one update after the last entry fired";
    Frame(0.0f);
    EXPECT_FALSE(alter->armed);
}

TEST_F(EventBehaviorTest, AlterEnabledStartsFromTheEventMemory)
{
    struct Case
    {
        std::vector<std::string> remembered;
        bool lampEnabled; // "Is Enabled" false, "Alter On Init" true
        bool birdEnabled; // "Is Enabled" true, "Alter On Init" false; placed disabled
    };
    // With no memory the lamp, whose JSON leaves out Alter On Init and so takes the default, is
    // switched on at start while the bird stays disabled. A remembered key applies both end states
    // at once, lamp off and bird on, ignoring the delay of 5.
    const Case cases[] = {
        {{}, true, false},          // not yet happened: the lamp starts opposite to its end state
        {{"Dawn"}, false, true},    // either key remembered restores every end state at once
        {{"Rooster"}, false, true},
        {{"dawn"}, true, false},    // letter case matters
    };
    int run = 0;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(test.remembered));
        // The memory is loaded before the component is configured and placed, so it is already
        // present when the object starts.
        LoadGameRemembering(test.remembered);
        auto* alter = Configure<OnEventAlterEnabled>(R"({"Keys": ["Dawn", "Rooster"], "Components": [
            {"Name": "Lamp", "Is Enabled": false, "Delay": 5},
            {"Name": "Bird", "Is Enabled": true, "Alter On Init": false, "Delay": 5}]})");
        Probe* lamp = Disabled(new Probe("Lamp"));
        Probe* bird = Disabled(new Probe("Bird"));
        // Each run places a fresh object under its own name, such as Hill0 and Hill1.
        Place("Hill" + std::to_string(run++), {alter, lamp, bird});
        Frame(0.0f);
        EXPECT_EQ(lamp->enabled, test.lampEnabled);
        EXPECT_EQ(bird->enabled, test.birdEnabled);
        EXPECT_FALSE(alter->armed) << "a restore does not arm";
    }
}

TEST_F(EventBehaviorTest, SpawnBuildsEachArchetypeAtItsOffsetEveryTimeItsKeyArrives)
{
    // Only Leaf and Acorn get archetype files; Nowhere has none, so building it has to fail.
    folder.Write("Data/Objects/Leaf.json",
                 R"({"Object Name": "Leaf", "Components": [{"Component Name": "Transform"}]})");
    folder.Write("Data/Objects/Acorn.json",
                 R"({"Object Name": "Acorn", "Components": [{"Component Name": "Transform"}]})");
    auto* spawn = Configure<OnEventSpawn>(R"({"Key": "Shake", "Archetypes": [
        {"Name": "Nowhere"},
        {"Name": "Leaf", "Position": [1, 0], "Delay": 0.5},
        {"Name": "Acorn", "Position": [0, -1], "Delay": 0.5}]})");
    // Disabled first: the whole second that passes while disabled must not count, or both entries
    // would already have fired once it is enabled.
    spawn->enabled = false;
    // Offsets are added to the spawner's position (2, 3): Leaf at (1, 0) lands at (3, 3) and Acorn
    // at (0, -1) lands at (2, 2).
    Place("Tree", {spawn}, Vec2{2, 3});
    Frame(0.0f);
    Send("Shake");
    Frame(1.0f);
    EXPECT_TRUE(Manager().pending.empty()) << "a disabled spawner counts nothing";

    spawn->enabled = true;
    {
        LogCapture log;
        // At 0.25 s only Nowhere, which has no Delay given, has fired; its build fails, so nothing
        // is pending yet.
        Frame(0.25f);
        EXPECT_NE(log.Text().find("Nowhere"), std::string::npos) << "the factory reports the failed build";
    }
    EXPECT_TRUE(Manager().pending.empty());
    Frame(0.25f);
    // The second 0.25 s brings the timer to 0.5, which is the delay of both remaining entries.
    ASSERT_EQ(Manager().pending.size(), 2u) << "both entries at the same delay fire in one update";
    const std::pair<const char*, Vec2> expected[] = {{"Leaf", {3, 3}}, {"Acorn", {2, 2}}};
    for (size_t i = 0; i < 2; ++i)
    {
        // Manager().pending holds the built objects that have not yet joined the scene.
        Object* built = Manager().pending[i];
        EXPECT_EQ(built->name, expected[i].first) << "list order";
        Transform* transform = built->GetComponent<Transform>();
        EXPECT_FLOAT_EQ(transform->translation.x, expected[i].second.x);
        EXPECT_FLOAT_EQ(transform->translation.y, expected[i].second.y);
    }
    // A zero-length update moves the pending objects into the scene; the spawner has already
    // disarmed, since every entry has fired.
    Frame(0.0f);
    EXPECT_TRUE(IsLive("Leaf") && IsLive("Acorn")) << "spawned objects join the scene at the next update";
    EXPECT_FALSE(spawn->armed);

    Send("Shake");
    // One 0.5 s update fires all three entries again; the count is back to 2 because Nowhere fails
    // once more and the earlier pending objects were already moved into the scene.
    Frame(0.5f);
    EXPECT_EQ(Manager().pending.size(), 2u) << "a later event spawns them again";
}

TEST_F(EventBehaviorTest, PlaySoundPlaysEachEntryAtItsDelayOnTheEmitter)
{
    // Rain has no Delay, so it plays in the first update after the event; Thunder waits for 1 s.
    const char* settings = R"({"Key": "Storm", "Sounds": [
        {"Sound Name": "Rain"}, {"Sound Name": "Thunder", "Delay": 1}]})";
    // Without a running sound engine the emitter reports each sound it was asked to play.
    Object* cloud = Place("Cloud", {new AudioEmitter(), Configure<OnEventPlaySound>(settings)});
    // Mute has no AudioEmitter, so every entry that fires on it logs the missing-emitter message
    // instead of playing.
    Object* mute = Place("Mute", {Configure<OnEventPlaySound>(settings)});
    {
        LogCapture quiet; // the emitter's failed registration
        Frame(0.0f);
    }
    // The message names the object and its id in braces.
    const std::string missing =
        "[On Event Play Sound] Emitter for {Mute " + std::to_string(mute->id) + "} does not exist.\n";

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round); // every event plays the list again
        Send("Storm");
        LogCapture first;
        // First half second: Rain fires on both objects, while Thunder, at 0.5 of its delay of 1,
        // does not.
        Frame(0.5f);
        std::string text = first.Text();
        EXPECT_NE(text.find("Audio event {Rain}"), std::string::npos);
        EXPECT_EQ(text.find("Audio event {Thunder}"), std::string::npos);
        EXPECT_NE(text.find(missing), std::string::npos);

        LogCapture second;
        Frame(0.5f);
        text = second.Text();
        EXPECT_NE(text.find("Audio event {Thunder}"), std::string::npos);
        EXPECT_EQ(text.find("Audio event {Rain}"), std::string::npos) << "each entry plays once an event";
        EXPECT_NE(text.find(missing), std::string::npos) << "logged once per entry that fires";
        // The first and last matches coincide, so the missing-emitter line appears exactly once in
        // this update, for Thunder.
        EXPECT_EQ(text.find(missing), text.rfind(missing));
    }
    // Destroying the cloud and running one update removes its emitter; the capture keeps the
    // resulting log out of the output.
    cloud->Destroy();
    LogCapture quiet; // the emitter's failed unregistration
    Frame(0.0f);
}

TEST_F(EventBehaviorTest, DeleteDestroysAtItsDelayOrAtStartWhenRemembered)
{
    Object* stump = Place("Stump", {Configure<OnEventDelete>(R"({"Key": "Chop"})")});
    Frame(0.0f);
    Send("Chop");
    // Sending only starts the countdown; the destruction itself happens in an update.
    EXPECT_FALSE(stump->destroyed);
    Frame(0.0f);
    EXPECT_TRUE(stump->destroyed) << "delay 0 destroys in the next update, even with no time passing";
    // The destroyed flag is set first; the object leaves the live set only in the following
    // update.
    Frame(0.0f);
    EXPECT_FALSE(IsLive("Stump"));

    LoadGameRemembering({"Chop"});
    // The key is already in the loaded memory, so the Log is removed in its first update with no
    // event sent and with its delay of 10 ignored.
    Place("Log", {Configure<OnEventDelete>(R"({"Key": "Chop", "Delay": 10})")});
    Frame(0.0f);
    EXPECT_FALSE(IsLive("Log")) << "a remembered key destroys the object as it starts";
}

TEST_F(EventBehaviorTest, ChangeTranslationMovesOnceTheTimerPassesTheDelay)
{
    auto* move = Configure<OnEventChangeTranslation>(
        R"({"Key": "Wind", "Delay": 0.5, "New Translation": [4, 5]})");
    Object* kite = Place("Kite", {move}, Vec2{1, 1});
    Transform* transform = kite->GetComponent<Transform>();
    Frame(0.0f);

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        // Reset every round so the second round starts from the same state; isDirty is cleared so
        // that the later check shows the move set it.
        transform->translation = Vec2{1, 1};
        transform->isDirty = false;
        Send("Wind");
        Frame(0.25f);
        Send("Wind"); // does not restart the countdown
        Frame(0.25f);
        // Trace: 0.25 + 0.25 = 0.5, which only equals the delay and so is not past it, unlike
        // AlterEnabled, which fires on reaching its delay. Adding 0.125 gives 0.625, above 0.5,
        // and the move happens.
        EXPECT_FLOAT_EQ(transform->translation.x, 1) << "0.5 s is not yet above the delay";
        Frame(0.125f);
        EXPECT_FLOAT_EQ(transform->translation.x, 4);
        EXPECT_FLOAT_EQ(transform->translation.y, 5);
        EXPECT_TRUE(transform->isDirty);
        // Disarmed after moving; the second round shows that the same key can arm it again.
        EXPECT_FALSE(move->armed);
    }
}

// The move is a placement: a walker set down beyond a wall lands there, not at the wall.
TEST_F(EventBehaviorTest, ChangeTranslationSetsAWalkerDownBeyondAWall)
{
    Testing::Cells column; // a 12 x 10 map with a wall down x = 5
    for (int row = 0; row < 10; ++row)
        column.push_back({5, row});
    // The wall object is added straight to the manager, not through Place.
    Manager().AddObject(Testing::MakeWalls(column, 12, 10));
    auto* physics = new Physics();
    physics->velocity = Vec2{0.5f, 0};
    auto* box = new RectangleCollider();
    auto* move = Configure<OnEventChangeTranslation>(R"({"Key": "Ferry", "New Translation": [8, -4.5]})");
    // The walker starts at (2, -4.5), left of the wall at x = 5, and moves right at 0.5 per
    // second; the target (8, -4.5) lies right of the wall.
    Object* walker = Place("Walker", {physics, box, move}, Vec2{2, -4.5f});
    Frame(0.0f);

    Send("Ferry");
    // After one 1/60 s update the walker is exactly at the target, with no velocity step added to
    // it in the same update.
    Frame(1.0f / 60.0f);
    const Vec2 at = walker->GetComponent<Transform>()->translation;
    EXPECT_FLOAT_EQ(at.x, 8);
    EXPECT_FLOAT_EQ(at.y, -4.5f);
    EXPECT_FLOAT_EQ(physics->velocity.x, 0.5f) << "not stopped by a wall it never walked into";
    EXPECT_TRUE(walker->contacts.empty());
}

TEST_F(EventBehaviorTest, ChangeSceneClearsTheSaveAndSwitchesAtTheNextUpdate)
{
    // The Forest scene file is an empty JSON object.
    folder.Write("Data/Scenes/Forest.json", "{}");
    for (bool saveHearsFirst : {true, false})
    {
        SCOPED_TRACE(saveHearsFirst ? "save system's handler first" : "save system's handler last");
        // The save system's handler is removed, then added back either before the menu object is
        // placed and started or after it, so the order in which the two handlers hear an event is
        // varied.
        events->RemoveListener(saves);
        if (saveHearsFirst)
            saves->AddListener(nullptr, &SaveSystem::OnGenericEvent);
        Place("Menu", {Configure<OnEventChangeScene>(R"({"Key": "New Game", "Scene": "Forest"})")});
        Frame(0.0f);
        if (!saveHearsFirst)
            saves->AddListener(nullptr, &SaveSystem::OnGenericEvent);
        Frame(0.0f); // past the skip of any earlier clear
        Send("Found Key");
        ASSERT_TRUE(saves->HasEventOccurred("Found Key"));

        BaseScene* before = scenes->current;
        Send("New Game");
        // In either order, the clear forgets Found Key, does not record New Game, and leaves the
        // save file on disk holding JSON null.
        EXPECT_FALSE(saves->HasEventOccurred("Found Key"));
        EXPECT_FALSE(saves->HasEventOccurred("New Game")) << "the event that cleared is not remembered";
        EXPECT_EQ(nlohmann::json::parse(ReadFile(saves->gameSavePath)), nlohmann::json());
        ASSERT_NE(scenes->pending, before);
        EXPECT_EQ(scenes->pending->name, "Forest");
        EXPECT_EQ(scenes->current, before) << "the switch waits for the next update";
        Frame(0.0f);
        EXPECT_EQ(scenes->current->name, "Forest");
    }

    // A component with no JSON read uses its defaults: key NULL_KEY and scene NULL_SCENE.
    Place("Defaults", {new OnEventChangeScene()});
    Frame(0.0f);
    Send("NULL_KEY");
    EXPECT_EQ(scenes->pending->name, "NULL_SCENE");
}

TEST_F(EventBehaviorTest, PlayAnimationFollowsTheEventMemory)
{
    // Wave is a one-command animation; the test only checks that it is handed to the animator.
    folder.Write("Data/Animations/Wave.json",
                 R"({"Commands": [{"Command Type": "Position", "Time": 0, "Value": [1, 0, 0, 0]}]})");
    struct Case
    {
        bool remembered;
        bool alterOnInit;
        bool playsAtStart;
        bool playsOnEvent;
    };
    // Without memory it plays only after events. With Bell remembered, alterOnInit decides the
    // outcome: off, it never plays again; on, it plays once after the start delay and on every
    // later event.
    const Case cases[] = {
        {false, false, false, true},
        {false, true, false, true},
        {true, false, false, false}, // a remembered key silences it for good
        {true, true, true, true},    // replays once at start, then on every event
    };
    int run = 0;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(::testing::Message() << "remembered " << test.remembered << ", alter on init "
                                          << test.alterOnInit);
        LoadGameRemembering(test.remembered ? std::vector<std::string>{"Bell"} : std::vector<std::string>{});
        auto* animate = Configure<OnEventPlayAnimation>(
            R"({"Key": "Bell", "Delay": 0.5, "Animation": "Wave", "Is Looping": true, "Is Running": false})");
        // Set directly on the field after the JSON read, so each case can vary it.
        animate->alterOnInit = test.alterOnInit;
        CommandAnimator* animator = new CommandAnimator();
        Place("Bell" + std::to_string(run++), {animator, animate});
        // The check passes only if the animator received Wave with looping on and running off, as
        // configured. It then resets those three fields so that the next check sees only a new
        // handoff.
        auto played = [&] {
            bool handed = animator->animation && animator->animation->name == "Wave" && animator->isLooping &&
                          !animator->isRunning;
            animator->animation = nullptr;
            animator->isLooping = false;
            animator->isRunning = true;
            return handed;
        };

        // Trace: the first 0.5 s only equals the delay; the next 0.25 s brings the timer to 0.75,
        // which is past it.
        Frame(0.5f);
        EXPECT_FALSE(played()) << "0.5 s is not above the delay";
        Frame(0.25f);
        EXPECT_EQ(played(), test.playsAtStart);
        for (int event = 0; event < 2; ++event)
        {
            Send("Bell");
            // One second per event is more than the 0.5 s delay.
            Frame(1.0f);
            EXPECT_EQ(played(), test.playsOnEvent) << "event " << event;
        }
    }
}

TEST_F(EventBehaviorTest, ListsThatAreNotArraysAreLoggedAndSkipped)
{
    struct Case
    {
        std::function<BaseComponent*()> make;
        const char* json;
        const char* logged;
    };
    // Four cases give a non-array where a list is read, or a string for Delay; the last gives a
    // number where an element's Name is read.
    const Case cases[] = {
        {[] { return new OnEventAlterEnabled(); }, R"({"Components": {"Name": "Lamp"}})", "\"Components\""},
        {[] { return new OnEventAlterEnabled(); }, R"({"Keys": "Dawn"})", "\"Keys\""},
        {[] { return new OnEventSpawn(); }, R"({"Archetypes": "Leaf"})", "\"Archetypes\""},
        {[] { return new OnEventDelete(); }, R"({"Delay": "soon"})", "\"Delay\""},
        {[] { return new OnEventAlterEnabled(); }, R"({"Components": [{"Name": 5, "Delay": 1}]})", "\"Name\""},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.json);
        BaseComponent* component = test.make();
        LogCapture log;
        // Each failed field is logged with its name in quotes, and reading goes on with the
        // remaining fields.
        ReadJson(*component, test.json);
        EXPECT_NE(log.Text().find("[Stream] Failed to read in variable " + std::string(test.logged)),
                  std::string::npos);
        // The partly read component still has to get through placement, an event with the empty
        // key and two seconds of updates.
        Place("Bad", {component});
        Frame(0.0f);
        Send("");
        Frame(1.0f);
        Frame(1.0f);
    }
    // The element with a bad name kept its default name and its good delay.
    auto* alter = static_cast<OnEventAlterEnabled*>(Manager().objects.back()->components.back());
    ASSERT_EQ(alter->entries.size(), 1u);
    EXPECT_EQ(alter->entries[0].name, "NULL");
    EXPECT_FLOAT_EQ(alter->entries[0].delay, 1.0f);
}
