// The scene system: switches at the start of its update, restarts, the time scale and the fixed step,
// and the order in which scene hooks, objects and the "Unpause" cue run.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/BaseScene.h"
#include "engine/EngineCore.h"
#include "engine/EventListener.h"
#include "engine/EventSystem.h"
#include "engine/GenericEvent.h"
#include "engine/Object.h"
#include "engine/SceneSystem.h"
#include "engine/Stream.h"
#include "engine/graphics/GraphicsSystem.h"
#include "tests/support/LogCapture.h"
#include "tests/support/StopProbe.h"

using namespace R37;
using R37::Testing::LogCapture;

namespace
{
// A function-local static, so every scene, component and listener in a test appends to one list;
// SetUp clears it because it outlives each test.
std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

// Records its updates and fixed steps, and its life in the shared log.
class Counter : public BaseComponent
{
public:
    // Initialize and Exit go into the shared log so their place among the scene hooks shows;
    // Update and FixedUpdate keep the time each received, so tests can tell the frame time from
    // the fixed step.
    Counter() : BaseComponent("Counter") {}
    BaseComponent* Clone() const override { return new Counter(*this); }
    void Initialize() override { Log().push_back("object Initialize"); }
    void Update(float dt) override { updates.push_back(dt); }
    void Render() override { ++renders; }
    void FixedUpdate(float step) override { steps.push_back(step); }
    void Exit() override { Log().push_back("object Exit"); }

    std::vector<float> updates;
    std::vector<float> steps;
    int renders = 0;
};

// A scene whose Initialize hook adds one object with a Counter, like a scene file would.
class TestScene : public BaseScene
{
public:
    explicit TestScene(const std::string& name = "Test") : BaseScene(name) {}
    // Logging the deletion shows when the system frees a scene, e.g. a waiting scene replaced
    // before it ever ran.
    ~TestScene() override { Log().push_back(name + " deleted"); }

    void Load() override { Log().push_back(name + " Load"); }
    // Runs at each switch and at each restart, so every run adds a fresh object and Counter.
    void Initialize() override
    {
        Log().push_back(name + " Initialize");
        Object* object = new Object("Counted");
        counter = new Counter();
        object->AddComponent(counter);
        manager.AddObject(object);
    }
    void Update(float dt) override { updates.push_back(dt); }
    // Only counts the steps; their size is checked on the Counter instead.
    void FixedUpdate(float step) override { ++fixedSteps, (void)step; }
    void Render() override { ++renders; }
    void Exit() override { Log().push_back(name + " Exit"); }
    void Unload() override { Log().push_back(name + " Unload"); }

    Counter* counter = nullptr; // the current object's, replaced at each initialise step
    std::vector<float> updates;
    int fixedSteps = 0;
    int renders = 0;
};

// Differs from TestScene only by its name, so the log tells whose hooks ran.
class SecondScene : public TestScene
{
public:
    SecondScene() : TestScene("Second") {}
};

// A scene whose reading a stop request ends, as a scene file's reading does.
class StoppedScene : public TestScene
{
public:
    StoppedScene() : TestScene("Stopped") {}
    // loadStopped is set only after the base hook has added the object, so the scene has an object
    // when the stop is seen.
    void Initialize() override
    {
        TestScene::Initialize();
        loadStopped = true;
    }
};

// Writes every "Unpause" into the log, so its place among the hooks shows.
class UnpauseWatcher : public EventListener
{
public:
    UnpauseWatcher() { AddListener(nullptr, &UnpauseWatcher::OnEvent); }
    void OnEvent(GenericEvent* event) { Log().push_back("event " + event->name); }
};

class SceneSystemTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The log is static, so entries from an earlier test would otherwise remain.
        Log().clear();
        EngineCore& engine = EngineCore::GetInstance();
        // Earlier tests clear enabled on the singleton engine, so each test starts with it set
        // again.
        engine.enabled = true;
        events = engine.AddSystem(new EventSystem());
        graphics = engine.AddSystem(new GraphicsSystem()); // no window: the camera keeps its values only
        scenes = engine.AddSystem(new SceneSystem());
        watcher = std::make_unique<UnpauseWatcher>();
    }
    void TearDown() override
    {
        // The watcher goes first, while the event system it registered with still exists.
        watcher.reset();
        EngineCore& engine = EngineCore::GetInstance();
        // Taken down in the reverse of SetUp's order; each is exited, removed from the singleton's
        // list so the engine keeps no dangling pointer, and only then deleted.
        for (BaseSystem* system : {static_cast<BaseSystem*>(scenes), static_cast<BaseSystem*>(graphics),
                                   static_cast<BaseSystem*>(events)})
        {
            system->Exit();
            engine.systems.erase(std::remove(engine.systems.begin(), engine.systems.end(), system),
                                 engine.systems.end());
            delete system;
        }
        engine.enabled = true;
    }
    TestScene* Current() { return static_cast<TestScene*>(scenes->current); }

    EventSystem* events = nullptr;
    GraphicsSystem* graphics = nullptr;
    SceneSystem* scenes = nullptr;
    std::unique_ptr<UnpauseWatcher> watcher;
};
}

TEST_F(SceneSystemTest, TheFirstFrameSwitchesAndStartsTheNewObjects)
{
    // ChangeScene only queues the scene and returns it; owner is set at once.
    TestScene* scene = scenes->ChangeScene<TestScene>();
    EXPECT_EQ(scenes->current, nullptr) << "nothing happens before the next update";
    EXPECT_EQ(scenes->pending, scene);
    EXPECT_EQ(scene->owner, scenes);
    // With a scene already pending, Initialize leaves the engine enabled.
    scenes->Initialize();
    EXPECT_TRUE(EngineCore::GetInstance().enabled);

    // The switch runs at the start of Update: the "Unpause" cue, then Load, Initialize and the new
    // objects' Initialize, and the objects also get their first update in that same frame. pending
    // keeps pointing at the scene now current.
    scenes->Update(0.0f);
    EXPECT_EQ(scenes->current, scene);
    EXPECT_EQ(scenes->pending, scene);
    EXPECT_EQ(Log(), (std::vector<std::string>{"event Unpause", "Test Load", "Test Initialize",
                                               "object Initialize"}))
        << "the scene's objects start in the frame of the switch";
    ASSERT_EQ(scene->counter->updates.size(), 1u);

    Log().clear();
    // pending equal to current means nothing is queued, so this update switches nothing.
    scenes->Update(0.0f);
    EXPECT_TRUE(Log().empty()) << "no further switch";
}

TEST_F(SceneSystemTest, ASwitchRunsItsStepsInOrder)
{
    scenes->ChangeScene<TestScene>();
    scenes->Update(0.0f);
    Log().clear();

    scenes->ChangeScene<SecondScene>();
    // The old scene goes completely before the new one is read: Exit, its objects' Exit, Unload,
    // deletion, then Load and Initialize.
    scenes->Update(0.0f);
    EXPECT_EQ(Log(), (std::vector<std::string>{"event Unpause", "Test Exit", "object Exit", "Test Unload",
                                               "Test deleted", "Second Load", "Second Initialize",
                                               "object Initialize"}));
    EXPECT_EQ(scenes->current->name, "Second");
}

TEST_F(SceneSystemTest, OnlyTheLastSwitchOfAFrameHappens)
{
    scenes->ChangeScene<TestScene>();
    scenes->Update(0.0f);
    Log().clear();

    scenes->ChangeScene<SecondScene>();
    // A second request in the same frame deletes the earlier waiting scene at once, with none of
    // its hooks run; the next update then sends a single "Unpause".
    TestScene* last = scenes->ChangeScene<TestScene>();
    EXPECT_EQ(Log(), std::vector<std::string>{"Second deleted"}) << "replaced without any hook";
    scenes->Update(0.0f);
    EXPECT_EQ(scenes->current, last);
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "event Unpause"), 1);
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "Second Load"), 0);
}

TEST_F(SceneSystemTest, RestartReadsTheSceneAgainWithoutUnloading)
{
    TestScene* scene = scenes->ChangeScene<TestScene>();
    scenes->Update(0.0f);
    // 0.01 s is under one fixed step of 1/60 s (about 0.0167), so no step runs and all of it
    // stays.
    scenes->Update(0.01f); // leaves 0.01 s in the accumulator
    Camera& camera = graphics->camera;
    camera.position = Vec2{3, 4};
    camera.rotation = 30;
    camera.zoom = 2;
    camera.z = -7;
    scene->timeScale = 0.5f;
    Log().clear();

    scene->restart = true; // as the inspector's button or the cheat does, during a frame
    // While a restart is asked for, Render skips the scene.
    scenes->Render();
    EXPECT_EQ(scene->renders, 0) << "not drawn in the frame that asked for the restart";

    // A restart reruns Exit and Initialize on the same object, with no Unload, Load or deletion.
    // It resets timeScale and the camera's position, rotation and zoom, but keeps camera.z and the
    // accumulator.
    scenes->Update(0.0f);
    EXPECT_EQ(scenes->current, scene) << "the same scene object";
    EXPECT_EQ(Log(), (std::vector<std::string>{"event Unpause", "Test Exit", "object Exit", "Test Initialize",
                                               "object Initialize"}));
    EXPECT_FALSE(scene->restart);
    EXPECT_EQ(scene->timeScale, 1.0f);
    EXPECT_EQ(camera.position.x, 0.0f);
    EXPECT_EQ(camera.position.y, 0.0f);
    EXPECT_EQ(camera.rotation, 0.0f);
    EXPECT_EQ(camera.zoom, 1.0f);
    EXPECT_EQ(camera.z, -7.0f) << "the depth stays";
    EXPECT_NEAR(scene->accumulator, 0.01f, 1e-6f) << "a restarted scene keeps its remainder";
    scenes->Render();
    EXPECT_EQ(scene->renders, 1);
}

TEST_F(SceneSystemTest, ARestartComesBeforeASwitchAskedInTheSameFrame)
{
    TestScene* scene = scenes->ChangeScene<TestScene>();
    scenes->Update(0.0f);
    Log().clear();

    // A restart and a switch asked in one frame are not merged: the restart runs first and the
    // switch waits for the next Update. The old scene therefore exits twice and "Unpause" is sent
    // in both frames.
    scene->restart = true;
    scenes->ChangeScene<SecondScene>();
    scenes->Update(0.0f);
    EXPECT_EQ(scenes->current, scene);
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "Test Exit"), 1);
    scenes->Update(0.0f);
    EXPECT_EQ(scenes->current->name, "Second");
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "Test Exit"), 2) << "the old scene exits twice";
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "event Unpause"), 2);
}

TEST_F(SceneSystemTest, TimeScaleAndFixedSteps)
{
    // Worked examples. 0.04 s holds two steps of 1/60 s (0.0333), leaving 0.0067. At half speed
    // 0.04 s becomes 0.02 s, one step, leaving 0.0033. A 0.99 s frame gives 59 steps (0.9833),
    // leaving 0.0067. Two 0.01 s frames make 0.02 s, one step.
    struct Case
    {
        const char* what;
        float timeScale;
        std::vector<float> frames;
        float objectDt; // of the last frame
        size_t fixedSteps; // over all frames
        float remainder;
    } cases[] = {
        {"a frame time of 0", 1.0f, {0.0f}, 0.0f, 0, 0.0f},
        {"0.04 s", 1.0f, {0.04f}, 0.04f, 2, 0.04f - 2 / 60.0f},
        {"half speed", 0.5f, {0.04f}, 0.02f, 1, 0.02f - 1 / 60.0f},
        {"stopped time", 0.0f, {0.04f}, 0.0f, 0, 0.0f},
        {"a long frame", 1.0f, {0.99f}, 0.99f, 59, 0.99f - 59 / 60.0f},
        {"two short frames add up", 1.0f, {0.01f, 0.01f}, 0.01f, 1, 0.02f - 1 / 60.0f},
    };
    for (const Case& c : cases)
    {
        // Each case queues a new scene, so the next Update replaces the previous case's scene and
        // counts and accumulator start from zero.
        TestScene* scene = scenes->ChangeScene<TestScene>();
        scenes->Update(0.0f); // the switch, and the objects' start
        scene->timeScale = c.timeScale;
        for (float dt : c.frames)
            scenes->Update(dt);
        Counter* counter = scene->counter;
        // Both the scene and its objects receive the frame time multiplied by timeScale.
        EXPECT_FLOAT_EQ(scene->updates.back(), c.objectDt) << c.what;
        EXPECT_FLOAT_EQ(counter->updates.back(), c.objectDt) << c.what;
        EXPECT_EQ(counter->steps.size(), c.fixedSteps) << c.what;
        EXPECT_EQ(static_cast<size_t>(scene->fixedSteps), c.fixedSteps) << c.what;
        for (float step : counter->steps)
            EXPECT_EQ(step, 1.0f / 60.0f) << c.what << ": fixed steps get the step, not the frame time";
        EXPECT_NEAR(scene->accumulator, c.remainder, 1e-5f) << c.what;
        scenes->Render();
        EXPECT_EQ(counter->renders, 1) << c.what << ": drawn even with time stopped";
    }
}

TEST_F(SceneSystemTest, DisabledSceneFreezesAndDisabledManagerStopsOnlyTheObjects)
{
    TestScene* scene = scenes->ChangeScene<TestScene>();
    scenes->Update(0.0f);
    Counter* counter = scene->counter;

    // A disabled scene gets no update, fixed step or render, and its objects are frozen as well.
    scene->enabled = false;
    scenes->Update(0.1f);
    scenes->Render();
    EXPECT_EQ(scene->updates.size(), 1u);
    EXPECT_EQ(scene->fixedSteps, 0);
    EXPECT_EQ(scene->renders, 0);
    EXPECT_EQ(counter->updates.size(), 1u);

    scene->enabled = true;
    // With only the manager disabled, the scene's own hooks run but the objects get nothing. 0.11
    // s gives 6 steps (7/60 = 0.1167 is too many); had the disabled 0.1 s frame been added, 0.21 s
    // would give 12.
    scene->manager.enabled = false;
    scenes->Update(0.11f);
    scenes->Render();
    EXPECT_EQ(scene->updates.size(), 2u);
    EXPECT_EQ(scene->fixedSteps, 6);
    EXPECT_EQ(scene->renders, 1);
    EXPECT_EQ(counter->updates.size(), 1u) << "objects frozen";
    EXPECT_TRUE(counter->steps.empty());
    EXPECT_EQ(counter->renders, 0);
}

// A stop request during a load (a signal, the window's close) ends the game after that frame. The scene
// cut short, in its reading or in the start of its objects, is neither updated nor drawn, and only a
// scene that ran whole counts as the game having started.
TEST_F(SceneSystemTest, AStopRequestDuringALoadEndsTheGameWithoutPlayingTheScene)
{
    const struct
    {
        const char* label;
        bool inReading; // else in the start of its objects
        bool later;     // a scene ran whole before
    } cases[] = {
        {"the first scene's reading", true, false},
        {"the start of the first scene's objects", false, false},
        {"a later scene's reading", true, true},
    };
    EngineCore& engine = EngineCore::GetInstance();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Each case starts clean: Exit takes down any scene, the completion flag is cleared and
        // the engine is enabled again.
        scenes->Exit();
        scenes->sceneCompleted = false;
        engine.enabled = true;
        if (c.later)
        {
            // The later case first lets one scene run a whole frame, which sets sceneCompleted.
            scenes->ChangeScene<TestScene>();
            scenes->Update(0.1f);
            EXPECT_TRUE(scenes->sceneCompleted);
        }
        TestScene* scene = c.inReading ? scenes->ChangeScene<StoppedScene>() : scenes->ChangeScene<TestScene>();
        LogCapture log(TraceWarning);
        {
            // The probe exists only for this one Update, inside its own block.
            Testing::StopProbe stop(c.inReading ? 1000 : 0);
            scenes->Update(0.1f);
        }
        // When the stop comes in the object start, the scene's own Update has already run once;
        // nothing runs after the stop. sceneCompleted keeps whatever an earlier whole scene set.
        EXPECT_TRUE(scene->CutShort());
        EXPECT_FALSE(engine.enabled);
        // The scene's own hook comes before its objects start, as in every frame; nothing comes after.
        EXPECT_EQ(scene->updates.size(), c.inReading ? 0u : 1u);
        EXPECT_EQ(scene->fixedSteps, 0);
        EXPECT_TRUE(scene->counter->updates.empty());
        scenes->Render();
        EXPECT_EQ(scene->renders, 0);
        EXPECT_EQ(scenes->sceneCompleted, c.later);
        EXPECT_EQ(log.Text(), "[SceneSystem] A stop request came before scene \"" + scene->name +
                                  "\" finished loading; it is not played.\n");
    }
}

TEST_F(SceneSystemTest, NoStartingSceneEndsTheRun)
{
    EngineCore& engine = EngineCore::GetInstance();
    Stream block;
    // "NULL" as the starting scene's name means no scene, so Initialize logs an error, clears
    // enabled and sets exitStatus to 1.
    block.Write("Starting Scene", std::string("NULL"));
    scenes->Read(block);
    {
        LogCapture log(TraceError);
        scenes->Initialize();
        EXPECT_EQ(log.Text(), "[SceneSystem] No starting scene (\"Starting Scene\" is not set); nothing to play.\n");
    }
    EXPECT_FALSE(engine.enabled) << "cleared at start-up";
    EXPECT_EQ(engine.exitStatus, 1) << "a run with nothing to play is a failure";
    // exitStatus lives on the singleton engine, so the test puts it back for later tests.
    engine.exitStatus = 0;

    engine.enabled = true;
    // Any update with no scene clears enabled again, and the Render that follows is called with no
    // scene at all.
    scenes->Update(0.0f);
    scenes->Render();
    EXPECT_FALSE(engine.enabled) << "and at any update without a scene";
}

TEST_F(SceneSystemTest, AStartingSceneIsPendingUntilTheFirstUpdate)
{
    Stream block;
    // A named starting scene is created by Initialize as pending, with the name read from the
    // stream; nothing is current until the first Update.
    block.Write("Starting Scene", std::string("Meadow"));
    scenes->Read(block);
    scenes->Initialize();
    EXPECT_TRUE(EngineCore::GetInstance().enabled);
    EXPECT_EQ(EngineCore::GetInstance().exitStatus, 0);
    ASSERT_NE(scenes->pending, nullptr);
    EXPECT_EQ(scenes->pending->name, "Meadow");
    EXPECT_EQ(scenes->current, nullptr);
}

TEST_F(SceneSystemTest, ExitTakesDownTheCurrentAndAWaitingScene)
{
    scenes->ChangeScene<TestScene>();
    scenes->Update(0.0f);
    scenes->ChangeScene<SecondScene>();
    Log().clear();
    // Exit runs the current scene's hooks and its objects' Exit, deletes the waiting scene without
    // running any of its hooks, then deletes the current one, leaving both pointers null.
    scenes->Exit();
    EXPECT_EQ(Log(), (std::vector<std::string>{"Test Exit", "object Exit", "Test Unload", "Second deleted",
                                               "Test deleted"}));
    EXPECT_EQ(scenes->current, nullptr);
    EXPECT_EQ(scenes->pending, nullptr);
}

// A cue sent while the old scene goes may ask for yet another scene: the switch takes the newest one.
TEST_F(SceneSystemTest, ASwitchAskedDuringTheSwitchIsTaken)
{
    scenes->ChangeScene<TestScene>();
    scenes->Update(0.0f);
    // A second TestScene is queued; the listener below swaps it for SecondScene during the switch
    // itself.
    scenes->ChangeScene<TestScene>();

    struct Redirect : EventListener
    {
        explicit Redirect(SceneSystem* system) : scenes(system) { AddListener(nullptr, &Redirect::OnEvent); }
        void OnEvent(GenericEvent*)
        {
            // done keeps the listener from queuing again on any later cue; the first cue in the
            // switch is enough to replace the waiting scene.
            if (!done)
                scenes->ChangeScene<SecondScene>();
            done = true;
        }
        SceneSystem* scenes;
        bool done = false;
    } redirect(scenes);

    scenes->Update(0.0f);
    EXPECT_EQ(scenes->current->name, "Second");
    EXPECT_EQ(scenes->current, scenes->pending);
}
