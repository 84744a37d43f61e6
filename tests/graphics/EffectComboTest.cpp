/*
 * Covers EffectCombo: a list of effects read from one key, where each Play draws one effect from
 * the RandomNumberSystem and later Updates fire that effect's cues (events, spawns, vibrations,
 * sounds, an animation) once their delays have elapsed. The fixture adds an EventSystem, a
 * RandomNumberSystem seeded with 7 and an ObjectFactorySystem to the engine, writes a Spark
 * archetype into a temporary folder, and builds a Holder object at (10, 20) whose ComboHolder owns
 * the combo under test. The tests cover cue timing and order, copies and assignment for a new
 * owner, reading and writing including older keys, and combos played by animation commands.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/ControllerInputSystem.h"
#include "engine/EngineCore.h"
#include "engine/EventListener.h"
#include "engine/EventSystem.h"
#include "engine/GenericEvent.h"
#include "engine/Object.h"
#include "engine/ObjectFactorySystem.h"
#include "engine/ObjectManager.h"
#include "engine/RandomNumberSystem.h"
#include "engine/Stream.h"
#include "engine/Transform.h"
#include "engine/graphics/CommandAnimationAsset.h"
#include "engine/graphics/CommandAnimator.h"
#include "engine/graphics/EffectCombo.h"
#include "engine/audio/AudioAsset.h"
#include "engine/audio/AudioEmitter.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/VirtualPad.h"
#include "tests/support/WindowTesting.h"
#include "engine/AssetLibrarySystem.h"

using namespace R37;
using R37::Testing::TempFolder;
using R37::Testing::WorkingDirectory;

namespace
{
// A component that holds a combo, as buttons and interactables do.
class ComboHolder : public BaseComponent
{
public:
    ComboHolder() : BaseComponent("ComboHolder") {}
    // The copied combo is given the new component as its owner, so a clone never points back at
    // the original.
    ComboHolder(const ComboHolder& other) : BaseComponent(other), combo(other.combo, this) {}
    BaseComponent* Clone() const override { return new ComboHolder(*this); }
    EffectCombo combo{"On Hit", this};
};

// Records every GenericEvent with what the scene looked like when it arrived.
class EventRecorder : public EventListener
{
public:
    explicit EventRecorder(ObjectManager* manager_) : manager(manager_)
    {
        // Registers OnEvent with a null first argument. The tests show it receiving events sent by
        // combos.
        AddListener(nullptr, &EventRecorder::OnEvent);
    }
    void OnEvent(GenericEvent* event)
    {
        names.push_back(event->name);
        senders.push_back(event->sender);
        // Records how many objects were waiting in the manager when each event arrived, so a test
        // can tell a spawn queued before the event from one queued after. It records 0 when there
        // is no manager.
        pendingAtEvent.push_back(manager ? manager->pending.size() : 0);
    }
    ObjectManager* manager;
    std::vector<std::string> names;
    std::vector<const void*> senders;
    std::vector<size_t> pendingAtEvent;
};

class EffectComboTest : public testing::Test
{
protected:
    void SetUp() override
    {
        engine.AddSystem<EventSystem>();
        random = engine.AddSystem<RandomNumberSystem>();
        // The seed is set before Initialize, so a second generator with the same seed draws the
        // same sequence.
        random->seed = 7;
        random->Initialize();
        factory = engine.AddSystem<ObjectFactorySystem>();
        factory->Initialize();
        folder.Write("Data/Objects/Spark.json", R"({"Object Name": "Spark",
            "Components": [{"Component Name": "Transform", "Translation": [1, 0]}]})");

        object = new Object("Holder");
        Transform* transform = new Transform();
        transform->translation = Vec2{10.0f, 20.0f};
        object->AddComponent(transform);
        holder = new ComboHolder();
        object->AddComponent(holder);
        manager.AddObject(object);
        // This update takes the holder out of the pending list, so later tests find only spawned
        // objects there.
        manager.Update(0.0f);
    }
    void TearDown() override
    {
        manager.Exit();
        Testing::ResetEngine();
    }

    // Wraps the given list under "On Hit" and overwrites combo.json on each call.
    void ReadCombo(EffectCombo& combo, const std::string& list)
    {
        std::string path = folder.Write("combo.json", "{\"On Hit\": " + list + "}");
        Stream stream(path);
        combo.Read(stream);
    }

    EngineCore& engine = EngineCore::GetInstance();
    TempFolder folder;
    WorkingDirectory inFolder{folder.path};
    RandomNumberSystem* random = nullptr;
    ObjectFactorySystem* factory = nullptr;
    ObjectManager manager;
    Object* object = nullptr;
    ComboHolder* holder = nullptr;
};
}

// A stream without the combo's key reads no effects, and Play then starts nothing.
TEST_F(EffectComboTest, AbsentKeyLeavesTheComboIdle)
{
    std::string path = folder.Write("other.json", R"({"On Select": [{}]})");
    Stream stream(path);
    holder->combo.Read(stream);
    EXPECT_TRUE(holder->combo.effects.empty());
    holder->combo.Play();
    EXPECT_FALSE(holder->combo.playing);
    holder->combo.Update(1.0f);
    EXPECT_FALSE(holder->combo.playing);
}

// Each Play draws RandomInt(0, 2) for three effects. The twin, seeded alike and called alike, must
// match draw for draw, so Play takes exactly one draw each time.
TEST_F(EffectComboTest, EachPlayDrawsOneEffectFromTheGenerator)
{
    ReadCombo(holder->combo, "[{}, {}, {}]");
    ASSERT_EQ(holder->combo.effects.size(), 3u);
    RandomNumberSystem twin;
    twin.seed = 7;
    twin.Initialize();
    for (int i = 0; i < 20; ++i)
    {
        holder->combo.Play();
        EXPECT_EQ(holder->combo.chosen, twin.RandomInt(0, 2));
    }
}

TEST_F(EffectComboTest, CuesFireAfterTheirDelaysAndPlayingEndsTheUpdateAfterTheLast)
{
    EventRecorder recorder(&manager);
    ReadCombo(holder->combo, R"([{"Events": [{"Key": "Early"}, {"Key": "Late", "Delay": 0.5}]}])");
    holder->combo.Play();
    EXPECT_TRUE(recorder.names.empty()) << "nothing fires inside Play";
    holder->combo.Update(0.1f);
    EXPECT_EQ(recorder.names, std::vector<std::string>{"Early"});
    EXPECT_EQ(recorder.senders[0], static_cast<const void*>(&holder->combo)) << "the combo itself sends";
    holder->combo.Update(0.45f);
    EXPECT_EQ(recorder.names, (std::vector<std::string>{"Early", "Late"}));
    EXPECT_TRUE(holder->combo.playing);
    holder->combo.Update(0.01f);
    EXPECT_FALSE(holder->combo.playing);
}

// A single update of 10 passes both delays. The spawn at delay 3 is still queued before the event
// at delay 2, as the count of 1 pending object at the event shows.
TEST_F(EffectComboTest, OneLongFrameFiresEverythingInOrderAndSpawnsBesideTheOwner)
{
    EventRecorder recorder(&manager);
    ReadCombo(holder->combo, R"([{"Archetypes": [{"Name": "Spark", "Position Offset": [0, 2], "Delay": 3}],
                                  "Events": [{"Key": "Done", "Delay": 2}]}])");
    holder->combo.Play();
    holder->combo.Update(10.0f);
    // The spawn was handed to the manager before the event went out.
    ASSERT_EQ(recorder.pendingAtEvent, std::vector<size_t>{1});
    Object* spark = manager.pending[0];
    Vec2 at = spark->GetComponent<Transform>()->translation;
    EXPECT_FLOAT_EQ(at.x, 11.0f); // own (1, 0) + offset (0, 2) + owner (10, 20)
    EXPECT_FLOAT_EQ(at.y, 22.0f);
    // Everything has fired but playing only ends on the next update, and that update fires nothing
    // again.
    EXPECT_TRUE(holder->combo.playing);
    holder->combo.Update(0.0f);
    EXPECT_FALSE(holder->combo.playing);
    EXPECT_EQ(recorder.names.size(), 1u) << "every cue fires once per Play";
}

// Before the first Unpause event the vibration is dropped. After it, a left speed of 1.7 is
// clamped to 1 (65535) and a right speed of −0.2 to 0, and the duration sets the controller's
// timer.
TEST_F(EffectComboTest, VibrationSpeedsAreClampedAndDroppedWhilePaused)
{
    Testing::VirtualPad pad;
    ASSERT_TRUE(pad.Plug()) << SDL_GetError();
    ControllerInputSystem* controller = engine.AddSystem<ControllerInputSystem>();
    controller->Initialize();
    ReadCombo(holder->combo, R"([{"Vibrations": [{"Left Motor Speed": 1.7, "Right Motor Speed": -0.2,
                                                  "Duration": 0.5}]}])");
    holder->combo.Play();
    holder->combo.Update(0.0f);
    EXPECT_EQ(pad.rumbleCalls, 0) << "paused until the first Unpause: dropped";

    GenericEvent unpause("Unpause");
    engine.GetSystem<EventSystem>()->Send(&unpause);
    holder->combo.Play();
    holder->combo.Update(0.0f);
    EXPECT_EQ(pad.lowMotor, 65535);
    EXPECT_EQ(pad.highMotor, 0);
    EXPECT_FLOAT_EQ(controller->vibrationTimer, 0.5f);
}

// A vibration reaches the pad, and sets the timer to its 2-second duration, only when a pad is
// connected and vibration is enabled. The controller is updated after plugging so it notices the
// pad, and the timer and motors are reset between cases.
TEST_F(EffectComboTest, VibrationNeedsAPadAndTheSettingOn)
{
    struct Case
    {
        bool plugged;
        bool enabled;
        bool sent;
    } cases[] = {{false, true, false}, {true, false, false}, {true, true, true}};
    Testing::VirtualPad pad;
    ControllerInputSystem* controller = engine.AddSystem<ControllerInputSystem>();
    {
        Testing::LogCapture quiet(TraceError); // the missing pad is reported
        controller->Initialize();
        controller->Update(0.0f);
    }
    GenericEvent unpause("Unpause");
    engine.GetSystem<EventSystem>()->Send(&unpause);
    for (const Case& c : cases)
    {
        if (c.plugged)
        {
            ASSERT_TRUE(pad.Plug()) << SDL_GetError();
            Testing::LogCapture quiet(TraceError);
            controller->Update(0.0f);
        }
        ASSERT_EQ(controller->isConnected, c.plugged);
        pad.rumbleCalls = 0;
        controller->vibrationEnabled = c.enabled;
        controller->vibrationTimer = 0.0f;
        EffectCombo combo("On Hit", holder);
        ReadCombo(combo, R"([{"Vibrations": [{"Left Motor Speed": 0.5, "Right Motor Speed": 0.5, "Duration": 2}]}])");
        combo.Play();
        combo.Update(0.0f);
        EXPECT_EQ(pad.rumbleCalls > 0, c.sent) << c.plugged << c.enabled;
        EXPECT_EQ(controller->vibrationTimer, c.sent ? 2.0f : 0.0f) << c.plugged << c.enabled;
        controller->vibrationTimer = 0.0f;
        controller->SetMotorSpeeds(0, 0);
    }
}

TEST_F(EffectComboTest, ReadAppendsAndWriteKeepsTheAnimationFlagAndDelay)
{
    // A second Read appends to the effects already read rather than replacing them.
    ReadCombo(holder->combo, R"([{"Is Looping": true, "Delay": 2, "Events": [{"Key": "A", "Delay": 1}]}])");
    ReadCombo(holder->combo, R"([{"Events": [{"Key": "B"}]}])");
    ASSERT_EQ(holder->combo.effects.size(), 2u);
    EXPECT_TRUE(holder->combo.effects[0].animation.isLooping);

    // Write uses the keys Is Looping and Delay, not the older Animation Is Looping, and the file
    // round trip must give back both effects with their flags, delays and events.
    Stream written;
    holder->combo.Write(written);
    EXPECT_EQ(written.Json()->at("On Hit")[0]["Is Looping"], true);
    EXPECT_EQ(written.Json()->at("On Hit")[0]["Delay"], 2.0);
    EXPECT_FALSE(written.Json()->at("On Hit")[0].contains("Animation Is Looping"));
    std::string path = folder.path + "/written.json";
    ASSERT_TRUE(written.WriteToFile(path));
    Stream back(path);
    EffectCombo copy("On Hit", holder);
    copy.Read(back);
    ASSERT_EQ(copy.effects.size(), 2u);
    EXPECT_TRUE(copy.effects[0].animation.isLooping);
    EXPECT_EQ(copy.effects[0].animation.delay, 2.0f);
    EXPECT_FALSE(copy.effects[1].animation.isLooping);
    EXPECT_EQ(copy.effects[1].animation.delay, 0.0f);
    EXPECT_EQ(copy.effects[0].events[0].key, "A");
    EXPECT_EQ(copy.effects[0].events[0].delay, 1.0f);
}

// The older Animation Is Looping and Animation Delay keys are still read. When both forms are
// present the current keys win, and one of each is combined.
TEST_F(EffectComboTest, FilesWrittenBeforeStillGiveTheAnimationFlagAndDelay)
{
    struct Case
    {
        const char* what;
        const char* json;
        bool looping;
        float delay;
    };
    const Case cases[] = {
        {"the old keys", R"([{"Animation Is Looping": true, "Animation Delay": 1.5}])", true, 1.5f},
        {"the keys read today win", R"([{"Animation Is Looping": true, "Animation Delay": 1.5,
            "Is Looping": false, "Delay": 0.25}])", false, 0.25f},
        {"one of each", R"([{"Animation Delay": 3, "Is Looping": true}])", true, 3.0f},
    };
    for (const Case& c : cases)
    {
        EffectCombo combo("On Hit", holder);
        ReadCombo(combo, c.json);
        ASSERT_EQ(combo.effects.size(), 1u) << c.what;
        EXPECT_EQ(combo.effects[0].animation.isLooping, c.looping) << c.what;
        EXPECT_EQ(combo.effects[0].animation.delay, c.delay) << c.what;
    }
}

// A copy of a playing combo keeps playing but with chosen at −1, so its update fires nothing. It
// belongs to the clone and gets a new id.
TEST_F(EffectComboTest, CopiesForANewOwnerKeepPlayingButChooseNothing)
{
    EventRecorder recorder(nullptr);
    ReadCombo(holder->combo, R"([{"Events": [{"Key": "A"}]}])");
    holder->combo.Play();
    ComboHolder* clone = static_cast<ComboHolder*>(holder->Clone());
    EXPECT_TRUE(clone->combo.playing);
    EXPECT_EQ(clone->combo.chosen, -1);
    EXPECT_EQ(clone->combo.comboOwner, clone);
    EXPECT_NE(clone->combo.id, holder->combo.id);
    clone->combo.Update(1.0f);
    EXPECT_TRUE(recorder.names.empty());

    // Assignment keeps the target's owner and clears its choice.
    EffectCombo target("Other", clone);
    // Assignment copies the key and effects but keeps the target's owner and resets its choice.
    target = holder->combo;
    EXPECT_EQ(target.comboOwner, clone);
    EXPECT_EQ(target.key, "On Hit");
    EXPECT_EQ(target.chosen, -1);
    delete clone;
}

// The animation's Effect Combo command at 0.5 carries its own combo. The animator plays it when
// the two quarter-second updates reach 0.5, but the cue fires only on the following update, sent
// by the animator's own combo.
TEST_F(EffectComboTest, AnAnimationCommandPlaysItsComboThroughTheAnimator)
{
    EventRecorder recorder(&manager);
    engine.AddSystem<AssetLibrarySystem<const CommandAnimationAsset>>();
    folder.Write("Data/Animations/Cheer.json", R"({"Commands": [{"Command Type": "Effect Combo",
        "Time": 0.5, "Effect Combo": [{"Events": [{"Key": "Cheered"}]}]}]})");
    CommandAnimator* animator = new CommandAnimator();
    object->AddComponent(animator);
    animator->Initialize();
    animator->SetAnimation(engine.GetSystem<AssetLibrarySystem<const CommandAnimationAsset>>()->GetAsset("Cheer"));

    animator->Update(0.25f);
    EXPECT_TRUE(recorder.names.empty());
    animator->Update(0.25f); // the command runs and plays the combo
    EXPECT_TRUE(recorder.names.empty()) << "a played cue waits for the combo's next update";
    animator->Update(0.0f);
    EXPECT_EQ(recorder.names, std::vector<std::string>{"Cheered"});
    EXPECT_EQ(recorder.senders[0], static_cast<const void*>(&animator->combo));
}

TEST_F(EffectComboTest, SoundsGoToTheOwnersEmitterAndTheAnimationToItsAnimator)
{
    // The flag is saved so it can be restored at the end, and cleared so any sound name is
    // accepted.
    const bool sealedBefore = audioAssetsSealed;
    audioAssetsSealed = false; // sounds are named freely: no banks were read
    engine.AddSystem<AssetLibrarySystem<AudioAsset>>();
    engine.AddSystem<AssetLibrarySystem<const CommandAnimationAsset>>();
    folder.Write("Data/Animations/Wiggle.json", R"({"Commands": [{"Command Type": "Effect Combo", "Time": 9}]})");
    // An emitter that is never registered logs each sound it is given, which is how the test sees
    // which sounds played.
    AudioEmitter* emitter = new AudioEmitter(); // never registered: each play it is given says so
    object->AddComponent(emitter);
    CommandAnimator* animator = new CommandAnimator();
    object->AddComponent(animator);
    // Stale state, stopped at time 3 and command 2, shows that the animation cue resets playback.
    animator->isRunning = false;
    animator->time = 3.0f;
    animator->nextCommand = 2;
    ReadCombo(holder->combo, R"([{"Sounds": [{"Sound Name": "Chime"}, {"Sound Name": "Bell", "Delay": 0.5}],
                                  "Animation": "Wiggle", "Is Looping": true, "Delay": 0.5}])");

    std::string early;
    {
        Testing::LogCapture log(TraceWarning);
        holder->combo.Play();
        // After 0.1 s only the undelayed Chime has played. After 0.6 s the Bell and the animation,
        // both at delay 0.5, have fired, and the animation cue set the animator's asset and
        // looping flag and restarted it from time 0 and command 0.
        holder->combo.Update(0.1f);
        early = log.Text();
    }
    EXPECT_NE(early.find("Audio event {Chime}"), std::string::npos) << early;
    EXPECT_EQ(early.find("Audio event {Bell}"), std::string::npos) << "not due yet";
    EXPECT_EQ(animator->animation, nullptr) << "not due yet";

    Testing::LogCapture later(TraceWarning);
    holder->combo.Update(0.5f);
    EXPECT_NE(later.Text().find("Audio event {Bell}"), std::string::npos) << later.Text();
    ASSERT_NE(animator->animation, nullptr);
    EXPECT_EQ(animator->animation->name, "Wiggle");
    EXPECT_TRUE(animator->isLooping);
    EXPECT_TRUE(animator->isRunning);
    EXPECT_EQ(animator->time, 0.0f);
    EXPECT_EQ(animator->nextCommand, 0);
    audioAssetsSealed = sealedBefore;
}
