// AudioEmitter: registering under its own identifier, playing and pausing by name with the reports for
// what the banks lack, positions and the listener, copies, and voices that outlive the emitter.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Object.h"
#include "engine/SceneSystem.h"
#include "engine/Transform.h"
#include "engine/audio/AudioEmitter.h"
#include "platform/SoundEngine.h"
#include "tests/audio/AudioFixture.h"
#include "tests/support/LogCapture.h"

using namespace R37;
using namespace R37::Testing;

namespace
{
class EmptyScene : public BaseScene
{
public:
    EmptyScene() : BaseScene("Empty") {}
};

// An object with a Transform at `at` and an emitter, not yet initialised.
struct Audible
{
    // Builds the object with a Transform at `at` and an emitter, handing both to AddComponent; the
    // destructor deletes only the object, so the transform and emitter are never deleted here on
    // their own.
    explicit Audible(const std::string& name, Vec2 at = Vec2{}) : object(new Object(name))
    {
        transform = new Transform();
        transform->translation = at;
        object->AddComponent(transform);
        emitter = new AudioEmitter();
        object->AddComponent(emitter);
    }
    ~Audible() { delete object; }
    // Reads back the transform the sound engine holds for the emitter's game object identifier, so
    // a test sees what was last sent rather than the Transform's current value.
    Platform::SoundTransform Sent() const
    {
        Platform::SoundTransform sent;
        Platform::GetSoundObjectTransform(emitter->gameObjectId, sent);
        return sent;
    }

    Object* object;
    Transform* transform;
    AudioEmitter* emitter;
};

class AudioEmitterTest : public AudioFixture
{
};
}

TEST_F(AudioEmitterTest, PlaysAndPausesWhatTheBanksProvideAndReportsTheRest)
{
    StartAudio(GameFolder(), "dummy");
    // A sound the banks can only pause.
    audioAssetsSealed = false;
    // Unsealing lets AddAction give the Hush asset a Pause action only; sealing again makes any
    // name the banks lack, such as Thunder, be refused when first asked for.
    AudioAsset::AddAction(library->GetAsset("Hush"), "Pause");
    audioAssetsSealed = true;

    Audible bird("Bird");
    LogCapture registration;
    bird.emitter->Initialize();
    // After Initialize the sound engine knows the emitter by the component's identifier, which
    // differs from the owning object's.
    EXPECT_EQ(bird.emitter->gameObjectId, bird.emitter->id) << "the component's identifier, not the object's";
    EXPECT_NE(bird.emitter->id, bird.object->id);
    EXPECT_EQ(registration.Text(),
              "[AudioEmitter] Init: Registered game object {Bird " + std::to_string(bird.emitter->id) + "}.\n");

    // Voice counts follow the cases in order: Pickup plays one voice, its refused pause and the
    // failed Hush and Thunder plays leave it at 1, Walk adds a second, and pausing Walk still
    // leaves 2 voices.
    struct Case
    {
        bool play;
        const char* sound;
        std::string log;
        int voices; // on the emitter afterwards
    } cases[] = {
        {true, "Pickup", "[AudioEmitter] EmitterTrigger: Begining to play {Pickup}.\n", 1},
        {false, "Pickup", "[AudioEmitter] Play: Audio event {Pickup} cannot be paused.\n", 1},
        {true, "Hush", "[AudioEmitter] Play: Audio event {Hush} cannot be played.\n", 1},
        {true, "Thunder",
         "[AudioAsset] LoadAsset: Initilization already complete, cannot load new asset.\n"
         "[AudioEmitter] Play: Audio event {Thunder} cannot be played.\n",
         1},
        {true, "Walk", "[AudioEmitter] EmitterTrigger: Begining to play {Walk}.\n", 2},
        {false, "Walk", "[AudioEmitter] EmitterTrigger: Begining to pause {Walk}.\n", 2},
    };
    for (const Case& c : cases)
    {
        // A capture per case, so the text holds only the lines of that one Play or Pause.
        LogCapture log;
        if (c.play)
            bird.emitter->Play(c.sound);
        else
            bird.emitter->Pause(c.sound);
        EXPECT_EQ(log.Text(), c.log) << c.sound;
        EXPECT_EQ(Platform::CountSoundVoices(bird.emitter->gameObjectId), c.voices) << c.sound;
    }

    // A second emitter is a game object of its own.
    Audible frog("Frog");
    // Frog was never initialised, so Play registers it before posting.
    frog.emitter->Play("Pickup"); // registers on the way
    EXPECT_TRUE(frog.emitter->isRegistered);
    EXPECT_EQ(Platform::CountSoundVoices(frog.emitter->gameObjectId), 1);
    // Voices are counted per game object, so Frog's voice leaves Bird's two unchanged.
    EXPECT_EQ(Platform::CountSoundVoices(bird.emitter->gameObjectId), 2);
}

TEST_F(AudioEmitterTest, PositionsGoOutAtStartAndWithEachPostAndEveryFrameForTheListener)
{
    StartAudio(GameFolder(), "dummy");
    // A scene has to be current before Echo looks for a "Player" object; EmptyScene has none until
    // one is added below.
    SceneSystem* scenes = Add(new SceneSystem());
    scenes->ChangeScene<EmptyScene>();
    scenes->Update(0.0f);

    Audible rock("Rock", Vec2{3, 4});
    // At rotation 90 the expected top vector is (1, 0), compared within 1e-5, while front keeps z
    // at 1.
    rock.transform->rotation = 90;
    Audible ear("Ear", Vec2{1, 1});
    ear.emitter->isDefaultListener = true;
    Audible echo("Echo", Vec2{5, 5});
    echo.emitter->samePositionAsPlayer = true;
    for (Audible* audible : {&rock, &ear, &echo})
        audible->object->Initialize();

    Platform::SoundTransform sent = rock.Sent();
    EXPECT_EQ(sent.position.x, 3.0f);
    EXPECT_EQ(sent.position.y, 4.0f);
    EXPECT_NEAR(sent.top.x, 1.0f, 1e-5);
    EXPECT_NEAR(sent.top.y, 0.0f, 1e-5);
    EXPECT_EQ(sent.front.z, 1.0f);
    // Echo stands at (5, 5), but with no player to copy nothing is sent, so the engine's x stays
    // 0.
    EXPECT_EQ(echo.Sent().position.x, 0.0f) << "no \"Player\" in the scene: nothing sent";

    rock.transform->translation = Vec2{7, 7};
    ear.transform->translation = Vec2{2, 2};
    // Both objects move before this frame; only the default listener sends its new position at
    // Update.
    rock.object->Update(0.016f);
    ear.object->Update(0.016f);
    EXPECT_EQ(rock.Sent().position.x, 3.0f) << "an ordinary emitter waits for its next post";
    EXPECT_EQ(ear.Sent().position.x, 2.0f) << "the listener follows every frame";
    rock.emitter->Play("Hit");
    EXPECT_EQ(rock.Sent().position.x, 7.0f);

    // The player goes into the current scene's manager, and the scene update runs before Echo
    // plays so the lookup can find it.
    Object* player = new Object("Player");
    Transform* playerTransform = new Transform();
    playerTransform->translation = Vec2{-4, 6};
    player->AddComponent(playerTransform);
    scenes->current->manager.AddObject(player);
    scenes->Update(0.0f);
    echo.emitter->Play("Hit");
    // Echo is sent the player's (-4, 6), not its own (5, 5).
    EXPECT_EQ(echo.Sent().position.x, -4.0f);
    EXPECT_EQ(echo.Sent().position.y, 6.0f);
}

TEST_F(AudioEmitterTest, ACopyKeepsTheSettingsAndTakesItsOwnGameObject)
{
    StartAudio(GameFolder(), "dummy");
    Stream settings;
    settings.Write("Is Default Listener", true);
    settings.Write("Same Position As Player", true);
    AudioEmitter original;
    // Read then Write must give back the same two keys and values exactly.
    original.Read(settings);
    Stream written;
    original.Write(written);
    EXPECT_EQ(written.Dump(), settings.Dump());

    Object owner("Owner");
    AudioEmitter* copy = static_cast<AudioEmitter*>(original.Clone());
    owner.AddComponent(copy);
    EXPECT_TRUE(copy->isDefaultListener);
    EXPECT_TRUE(copy->samePositionAsPlayer);
    EXPECT_FALSE(copy->isRegistered);
    // The copy carries the original's game object identifier and is unregistered until its own
    // Initialize sets the identifier to the copy's id.
    EXPECT_EQ(copy->gameObjectId, original.gameObjectId);
    copy->Initialize();
    EXPECT_EQ(copy->gameObjectId, copy->id);
}

TEST_F(AudioEmitterTest, ItsVoicesOutliveItAndItsLaterPostsGoNowhere)
{
    // The disk driver writes every mixed sample to a file, so the test can measure what was heard.
    StartAudio(GameFolder(), "disk");
    Audible door("Door");
    door.object->Initialize();
    // The mixer runs for 0.05 s first, leaving silence in the file before the cue.
    After(0.05);
    door.emitter->Play("SwitchScene");
    // The cue's own mixer frame; frames read around the Play could be buffers away from it.
    uint64_t start = Platform::LastSoundEventFrame();
    LogCapture log;
    // Exit unregisters the game object, yet the check below finds its voice still sounding.
    door.emitter->Exit();
    EXPECT_EQ(log.Text(), "[AudioEmitter] Exit: Unregistered {Door " + std::to_string(door.emitter->id) + "}.\n");
    EXPECT_EQ(Platform::CountSoundVoices(door.emitter->gameObjectId), 1) << "still sounding";
    // A post after Exit starts no second voice.
    door.emitter->Play("SwitchScene");
    EXPECT_EQ(Platform::CountSoundVoices(door.emitter->gameObjectId), 1) << "no second voice";
    After(0.6);
    EXPECT_EQ(Platform::CountSoundVoices(door.emitter->gameObjectId), 0);
    std::vector<int16_t> samples = StopAudio();

    // Shifts the mixer frame by the frames the file holds before the mixer began, so it indexes
    // the samples.
    start += FileFramesBeforeTheMixer(samples);
    EXPECT_EQ(Peak(samples, 0, start), 0);
    // Between 0.25 s and 0.4 s after the cue, well after Exit, the peak must exceed 1000.
    EXPECT_GT(Peak(samples, start + FramesIn(0.25), start + FramesIn(0.4)), 1000) << "heard well after the exit";
}

TEST_F(AudioEmitterTest, WithoutTheSoundEngineEveryStepReportsAndNothingBreaks)
{
    // No StartAudio here: the sound engine never runs, so every step fails.
    Audible ghost("Ghost");
    LogCapture log;
    ghost.emitter->Initialize();
    ghost.emitter->Play("Walk");
    ghost.emitter->Exit();
    const std::string id = std::to_string(ghost.emitter->id);
    // Play tries to register the unregistered emitter again, so the Init line appears twice before
    // Play's own failure and Exit's.
    EXPECT_EQ(log.Text(), "[AudioEmitter] Init: Unable to register game object {Ghost}.\n"
                          "[AudioEmitter] Init: Unable to register game object {Ghost}.\n"
                          "[AudioEmitter] Play: Audio event {Walk} unable to be registered with Wwise and cannot be "
                          "played.\n"
                          "[AudioEmitter] Exit: Unable to unregister {Ghost " + id + "}.\n");
}

TEST_F(AudioEmitterTest, AnEmitterThatNeverStartedExitsQuietly)
{
    // Cached archetypes are exited without ever being initialised.
    Audible ghost("Ghost");
    LogCapture log;
    // Initialize never ran, so Exit has nothing to unregister and logs nothing.
    ghost.emitter->Exit();
    EXPECT_EQ(log.Text(), "");
}
