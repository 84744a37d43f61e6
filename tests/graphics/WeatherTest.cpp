// Weather layers over time (ramps, holds and their random decisions), the overlay's tint, the objects a
// weather makes, the shipped weather content, and the wind that particles read from "Player".
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/AssetLibrarySystem.h"
#include "engine/Object.h"
#include "engine/ObjectFactorySystem.h"
#include "engine/ObjectManager.h"
#include "engine/Stream.h"
#include "engine/Transform.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/ParticleEmitter.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteSource.h"
#include "engine/graphics/Weather.h"
#include "tests/graphics/ParticleTesting.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"

using namespace R37;
using R37::Testing::LogCapture;
using R37::Testing::TempFolder;
using R37::Testing::WorkingDirectory;

namespace
{
// A running layer resting at a state: no ramp, its hold over at the next update.
WeatherNode RestingAt(int state)
{
    WeatherNode node;
    node.isRunning = true;
    // Intensity moves by rate times the step: in the ramp test 0.5 × 0.25 gives the 0.125 per
    // update it checks, and here a rate of 1 moves one unit per second.
    node.intensityRate = 1;
    for (int s = 0; s < 4; ++s)
    {
        // State s rests at intensity s, so None, Light, Normal and Heavy sit at 0, 1, 2 and 3, and
        // a target can be checked against a state's index.
        node.stateIntensity[s] = static_cast<float>(s);
        // State s's hold is drawn between 10s and 10s + 1, given high end first; Normal's (21, 20)
        // is why the tests accept a duration in [20, 21].
        node.durationRange[s] = Vec2{10.0f * s + 1, 10.0f * s}; // either order
    }
    node.state = state;
    // Intensity already equals the target, so no ramp is under way when a test begins.
    node.intensity = node.targetIntensity = node.stateIntensity[state];
    return node;
}

// Tests here use the ParticleTest fixture's random generator, its Register helper and
// SeedForFirstDraw, so draws can be steered and counted.
class WeatherTest : public R37::Testing::ParticleTest
{
};

TEST_F(WeatherTest, ARampHoldsChangingUntilItArrives)
{
    WeatherNode node = RestingAt(WeatherNode::None);
    node.intensityRate = 0.5f;
    node.state = WeatherNode::Light; // just stepped up from None
    node.targetIntensity = 1;
    // From 0 toward Light's 1 at rate 0.5 and steps of 0.25, the layer rises 0.125 per update and
    // reaches 1 on the eighth.
    for (int step = 1; step <= 8; ++step)
    {
        node.Update(0.25f);
        EXPECT_FLOAT_EQ(node.intensity, 0.125f * step);
        // changing stays true through step 7 at 0.875 and turns false only in the update that
        // lands on 1.
        EXPECT_EQ(node.changing, step < 8) << step;
    }
    // Arrived: the hold's decision was taken in the same update, and a new Light duration drawn.
    EXPECT_EQ(node.durationTimer, 0.0f);
    // Light's range is (11, 10), so the fresh duration lies between 10 and 11.
    EXPECT_GE(node.duration, 10.0f);
    EXPECT_LE(node.duration, 11.0f);
}

TEST_F(WeatherTest, AHoldEndsInAStepDownUpOrStay)
{
    struct Case
    {
        int from;
        Vec2 change; // (down, up)
        float low, high; // where the decision's draw lies
        int to;
        float target;
    };
    // With (0.25, 0.5) a draw in 0.05–0.15 steps down, one in 0.55–0.65 steps up and one in
    // 0.8–0.9 stays, so the down band lies lowest and the stay band highest. At None a step down
    // has nowhere to go, and Heavy's (0, 1) sends every draw up, round to None.
    const Case cases[] = {
        {WeatherNode::Light, {0.25f, 0.5f}, 0.05f, 0.15f, WeatherNode::None, 0},
        {WeatherNode::Light, {0.25f, 0.5f}, 0.55f, 0.65f, WeatherNode::Normal, 2},
        {WeatherNode::Light, {0.25f, 0.5f}, 0.8f, 0.9f, WeatherNode::Light, 1},
        {WeatherNode::None, {0.5f, 0.5f}, 0.1f, 0.2f, WeatherNode::None, 0}, // down at None stays None
        {WeatherNode::None, {0.5f, 0.5f}, 0.6f, 0.7f, WeatherNode::Light, 1},
        {WeatherNode::Heavy, {0.0f, 1.0f}, 0.0f, 1.0f, WeatherNode::None, 0}, // up from Heavy wraps
    };
    for (const Case& c : cases)
    {
        // The generator is reseeded per case so the decision's draw falls inside the case's band.
        const uint32_t seed = SeedForFirstDraw(c.low, c.high);
        random->generator.seed(seed);
        WeatherNode node = RestingAt(c.from);
        // Only the starting state's change range is set; the decision reads that one.
        node.changeRange[c.from] = c.change;
        node.Update(0.1f);
        EXPECT_EQ(node.state, c.to) << c.from << " draw in " << c.low;
        EXPECT_EQ(node.targetIntensity, c.target) << c.from << " draw in " << c.low;
        // The duration is drawn for the state decided, not the one left: ending at Normal puts it
        // in [20, 21], at None in [0, 1].
        EXPECT_GE(node.duration, 10.0f * c.to) << "the new state's duration";
        EXPECT_LE(node.duration, 10.0f * c.to + 1);
        // Two draws, whatever was decided.
        std::mt19937 twin(seed);
        // Engine equality compares the full state, so the generator must sit exactly two outputs
        // past the seed, whichever way the decision went.
        twin.discard(2);
        EXPECT_EQ(random->generator, twin);
    }
}

TEST_F(WeatherTest, ALayerHoldsUntilItsDurationIsOver)
{
    WeatherNode node = RestingAt(WeatherNode::Light);
    node.duration = 0.3f;
    node.changeRange[WeatherNode::Light] = Vec2{0, 1}; // any decision steps up
    // A copy of the engine shows whether any draw happened while the hold ran.
    const std::mt19937 before = random->generator;
    for (int i = 0; i < 3; ++i)
        node.Update(0.1f);
    // Three 0.1 s updates do not end the 0.3 s hold: no decision is taken, so nothing is drawn.
    EXPECT_EQ(random->generator, before);
    EXPECT_EQ(node.state, WeatherNode::Light);
    // Two more updates are given so the test does not depend on whether 0.1f summed four times
    // passes 0.3; by then the hold has ended and, with every draw stepping up, the layer is at
    // Normal.
    node.Update(0.1f);
    node.Update(0.1f);
    EXPECT_EQ(node.state, WeatherNode::Normal);
}

TEST_F(WeatherTest, ALayerThatIsNotRunningFallsToNoneAndStays)
{
    Weather weather;
    WeatherNode node = RestingAt(WeatherNode::Heavy);
    node.isRunning = false;
    node.changeRange[WeatherNode::None] = Vec2{0, 1}; // every hold at None decides to step up
    weather.nodes.push_back(node);
    // Twelve updates of 0.5 s give 6 s at rate 1; the intensity, starting at Heavy's 3, may only
    // fall and must end at 0, even though None's change range would send a running layer up.
    float previous = 3;
    for (int i = 0; i < 12; ++i)
    {
        weather.Update(0.5f);
        EXPECT_LE(weather.nodes[0].intensity, previous);
        previous = weather.nodes[0].intensity;
    }
    EXPECT_EQ(previous, 0.0f);
}

TEST_F(WeatherTest, StrongestLayerAndHighestIntensity)
{
    struct Case
    {
        float rain, wind;
        const char* strongest;
        float highest;
    };
    // Ties go to the earlier layer (0.7 and 0.7 gives Rain); the highest never drops below 0, and
    // with every layer at 0 or below no name is returned.
    const Case cases[] = {{0.4f, 0.7f, "Wind", 0.7f}, {0.7f, 0.7f, "Rain", 0.7f}, {0, 0, "", 0}, {-1, 0, "", 0}};
    for (const Case& c : cases)
    {
        Weather weather;
        weather.nodes.resize(2);
        weather.nodes[0].name = "Rain";
        weather.nodes[0].intensity = c.rain;
        weather.nodes[1].name = "Wind";
        weather.nodes[1].intensity = c.wind;
        EXPECT_EQ(weather.GetStrongestNodeName(), c.strongest);
        EXPECT_EQ(weather.GetMaxIntensity(), c.highest);
    }
}

TEST_F(WeatherTest, LayersTintTheOverlayByTheLogOfTheirIntensity)
{
    struct Case
    {
        float intensity;
        float alpha;    // the overlay's
        float red;      // the overlay's colour, red channel
    };
    // Expected alpha and red are the tinting layer's 0.5 and 0.2, each scaled by g = ln(tint
    // scalar × intensity): for g = 2 that gives 1.0 and 0.4.
    const float e = std::exp(1.0f);
    const Case cases[] = {
        {e / 2, 0.5f, 0.2f},                                   // tint scalar 2: g = ln e = 1
        {e * e / 2, 1.0f, 0.4f},                               // g = 2
        {0.5f, 0.0f, 0.0f},                                    // g = ln 1 = 0: nothing
        {0.0f, 0.0f, 0.0f},                                    // ln 0 = -inf: written as 0, never seen
        {-1.0f, 0.0f, 0.0f},                                   // ln of a negative: NaN, written as 0
    };
    for (const Case& c : cases)
    {
        Object overlay("WeatherTint");
        Sprite* sprite = new Sprite();
        overlay.AddComponent(sprite);
        Weather weather;
        // The overlay is wired in by hand, so no factory or archetype is needed.
        weather.tintObject = &overlay;
        WeatherNode tinting = RestingAt(WeatherNode::Light);
        tinting.intensity = tinting.targetIntensity = c.intensity;
        tinting.tint = Color{0.2f, 0, 0.6f, 0.8f};
        tinting.alpha = 0.5f;
        tinting.tintScalar = 2;
        WeatherNode plain = RestingAt(WeatherNode::Heavy); // alpha 0: adds nothing
        plain.tint = Color{1, 1, 1, 1};
        weather.nodes = {tinting, plain};
        // A zero-length update leaves the set intensities in place while the overlay is
        // recomputed.
        weather.Update(0.0f);
        // These finiteness checks would catch the -inf and NaN that ln gives at 0 and below if
        // they reached the sprite.
        EXPECT_TRUE(std::isfinite(sprite->alpha)) << c.intensity;
        EXPECT_FLOAT_EQ(sprite->alpha, c.alpha) << c.intensity;
        EXPECT_NEAR(sprite->color.r, c.red, 1e-5f) << c.intensity;
        EXPECT_TRUE(std::isfinite(sprite->color.g) && std::isfinite(sprite->color.a)) << c.intensity;
    }
}

// Adds a registered, initialized ObjectFactorySystem so archetypes written under Data/Objects can
// be built, and an ObjectManager that is exited before the base fixture tears down.
class WeatherObjectsTest : public WeatherTest
{
protected:
    void SetUp() override
    {
        WeatherTest::SetUp();
        factory = Register(new ObjectFactorySystem());
        factory->Initialize();
    }
    void TearDown() override
    {
        manager.Exit();
        WeatherTest::TearDown();
    }

    ObjectFactorySystem* factory = nullptr;
    ObjectManager manager;
};

TEST_F(WeatherObjectsTest, InitializeMakesTheOverlayAndEachLayersParticles)
{
    TempFolder folder;
    WorkingDirectory here(folder.path);
    // Three archetypes: an overlay with a Transform at (1, 1) and a Sprite, a Rain emitter whose
    // own intensity is 5, and a Plain object with no components.
    folder.Write("Data/Objects/WeatherTint.json", R"({"Object Name": "WeatherTint", "Components": [
        {"Component Name": "Transform", "Translation": [1, 1]}, {"Component Name": "Sprite"}]})");
    folder.Write("Data/Objects/Rain.json", R"({"Object Name": "Rain", "Components": [
        {"Component Name": "ParticleEmitter", "Particle Max Count": 10, "Intensity": 5}]})");
    folder.Write("Data/Objects/Plain.json", R"({"Object Name": "Plain"})");

    Object* sky = new Object("Sky");
    Transform* transform = new Transform();
    transform->translation = Vec2{3, 4};
    sky->AddComponent(transform);
    Weather* weather = new Weather();
    weather->nodes.resize(4);
    // Node 3 names an archetype with no file, so it makes nothing and logs a warning quoting its
    // name.
    const char* archetypes[] = {"Rain", "Plain", "Rain", "Missing"};
    for (size_t i = 0; i < 4; ++i)
    {
        weather->nodes[i].particleFilename = archetypes[i];
        // Node 2 still gets a Rain object made, but without particles keeps no emitter.
        weather->nodes[i].hasParticles = i != 2;
        weather->nodes[i].particleOffset = Vec2{0, 7};
    }
    sky->AddComponent(weather);
    manager.AddObject(sky);
    LogCapture log(TraceWarning);
    manager.Update(0.0f); // the sky starts, then what it made in the same pass

    ASSERT_NE(weather->tintObject, nullptr);
    EXPECT_EQ(weather->tintObject->parent, sky);
    // Missing makes no child, so the sky has four, and with the sky itself the manager holds five.
    EXPECT_EQ(sky->children.size(), 4u); // the overlay, two Rains and Plain
    EXPECT_EQ(manager.objects.size(), 5u);
    // Nothing is left in pending: objects made during the sky's start join in the same pass.
    EXPECT_TRUE(manager.pending.empty());
    ASSERT_NE(weather->nodes[0].emitter, nullptr);
    // The emitter takes the layer's intensity 0, not the archetype's 5.
    EXPECT_EQ(weather->nodes[0].emitter->intensity, 0.0f);
    EXPECT_EQ(weather->nodes[1].emitter, nullptr); // no emitter on that archetype
    EXPECT_EQ(weather->nodes[2].emitter, nullptr); // made, but the layer has no particles
    EXPECT_EQ(weather->nodes[3].emitter, nullptr);
    EXPECT_NE(log.Text().find("\"Missing\""), std::string::npos);

    // The emitters follow the overlay (a child of the sky at (3, 4), itself at (1, 1)), with the offset.
    weather->nodes[0].isRunning = true;
    weather->nodes[0].intensity = 2;
    weather->nodes[0].targetIntensity = 2;
    manager.Update(0.1f);
    const ParticleEmitter* rain = weather->nodes[0].emitter;
    // The overlay sits at (3, 4) + (1, 1) = (4, 5), and the offset (0, 7) puts the emitter at (4,
    // 12).
    EXPECT_FLOAT_EQ(rain->position.x, 4);
    EXPECT_FLOAT_EQ(rain->position.y, 12);
    // The layer's intensity 2 reaches its emitter in the same update.
    EXPECT_EQ(rain->intensity, 2.0f);
}

TEST_F(WeatherObjectsTest, WithoutAnOverlayTheLayersStillRun)
{
    TempFolder folder;
    WorkingDirectory here(folder.path);
    Object* sky = new Object("Sky");
    Weather* weather = new Weather();
    // The folder is empty, so no overlay archetype can be found.
    weather->nodes.push_back(RestingAt(WeatherNode::Light));
    weather->nodes[0].intensity = 0;
    sky->AddComponent(weather);
    manager.AddObject(sky);
    LogCapture log(TraceWarning);
    manager.Update(0.0f);
    manager.Update(0.5f);
    EXPECT_EQ(weather->tintObject, nullptr);
    EXPECT_NE(log.Text().find("\"WeatherTint\""), std::string::npos);
    // From 0 toward Light's 1 at rate 1, a 0.5 s update gives 0.5, so the layer ran without an
    // overlay.
    EXPECT_FLOAT_EQ(weather->nodes[0].intensity, 0.5f);
}

TEST_F(WeatherObjectsTest, TheShippedWeatherContentBuilds)
{
    WorkingDirectory game(std::string(R37_SOURCE_DIR) + "/game");
    // Libraries for meshes and sprite sources are registered so the archetypes' components get
    // their meshes.
    Register(new AssetLibrarySystem<const Mesh>());
    Register(new AssetLibrarySystem<const SpriteSource>());
    LogCapture quiet(TraceError); // no GPU here: textures and buffers fail to load

    std::unique_ptr<Object> tint(factory->MakeObject("WeatherTint"));
    ASSERT_NE(tint, nullptr);
    Sprite* sprite = tint->GetComponent<Sprite>();
    ASSERT_NE(sprite, nullptr);
    EXPECT_NE(sprite->mesh, nullptr);
    // The shipped overlay starts fully transparent.
    EXPECT_EQ(sprite->alpha, 0.0f);
    EXPECT_NE(tint->GetComponent<Transform>(), nullptr);

    for (const char* layer : {"Weather/RainParticles", "Weather/WindParticles"})
    {
        std::unique_ptr<Object> particles(factory->MakeObject(layer));
        ASSERT_NE(particles, nullptr) << layer;
        ParticleEmitter* emitter = particles->GetComponent<ParticleEmitter>();
        ASSERT_NE(emitter, nullptr) << layer;
        EXPECT_NE(emitter->mesh, nullptr) << layer;
        EXPECT_GT(emitter->maxCount, 0u) << layer;
        EXPECT_GT(emitter->spawnRate, 0.0f) << layer;
        // The effector name ties these particles to the wind that WindTest checks.
        EXPECT_EQ(emitter->effector, "WindEffect") << layer;
        // The weather positions these itself: a Transform would move them back every update.
        EXPECT_EQ(particles->GetComponent<Transform>(), nullptr) << layer;
    }
}

TEST_F(WeatherTest, ReadAppendsLayersAndCloneRestartsThemAtNone)
{
    TempFolder folder;
    Weather weather;
    const std::string block = R"J({"Is Running": true, "Weather Nodes": [
        {"Name": "Rain", "Light Intensity": 1, "Normal Intensity": 2, "Heavy Intensity": 3, "Intensity": 0.5,
         "Intensity Rate": 0.1, "Is Running": true, "Tint": [0.1, 0.2, 0.3, 0.4], "Tint Change Scalar": 2,
         "Tint Scalar": 3, "Alpha": 0.25, "None Duration Range": [1, 2], "Heavy Duration Range": [7, 8],
         "Light Change Range": [0.25, 0.5], "Heavy Change Range": [1, 0], "Has Particles": true,
         "Particle Filename": "Weather/RainParticles", "Particle Offset": [0, 7]},
        {"Name": "Wind"}]})J";
    for (int read = 0; read < 2; ++read)
    {
        // Each pass writes and reads the block again; the second Read adds two nodes instead of
        // replacing the first two, so there are four and the second Rain sits at index 2.
        Stream stream(folder.Write("weather.json", block));
        weather.Read(stream);
    }
    ASSERT_EQ(weather.nodes.size(), 4u);
    EXPECT_TRUE(weather.isRunning);
    const WeatherNode& rain = weather.nodes[2];
    EXPECT_EQ(rain.name, "Rain");
    // The block gives no None intensity, and None reads as 0.
    EXPECT_EQ(rain.stateIntensity[WeatherNode::None], 0.0f);
    EXPECT_EQ(rain.stateIntensity[WeatherNode::Heavy], 3.0f);
    EXPECT_EQ(rain.intensity, 0.5f);
    EXPECT_EQ(rain.tint.a, 0.4f);
    EXPECT_EQ(rain.tintChangeScalar, 2.0f);
    EXPECT_EQ(rain.durationRange[WeatherNode::Heavy].y, 8.0f);
    EXPECT_EQ(rain.changeRange[WeatherNode::Light].x, 0.25f);
    EXPECT_EQ(rain.particleFilename, "Weather/RainParticles");
    EXPECT_EQ(rain.particleOffset.y, 7.0f);
    const WeatherNode& wind = weather.nodes[3];
    // Wind carries only a name, so these checks show Read's defaults: not running, tint scalar 1,
    // alpha 0.
    EXPECT_FALSE(wind.isRunning);
    EXPECT_EQ(wind.tintScalar, 1.0f);
    EXPECT_EQ(wind.alpha, 0.0f);

    // Heavy is set only to show that Clone puts the copy back at None while keeping the 0.5
    // intensity.
    weather.nodes[2].state = WeatherNode::Heavy;
    std::unique_ptr<Weather> copy(static_cast<Weather*>(weather.Clone()));
    EXPECT_EQ(copy->nodes[2].state, WeatherNode::None);
    EXPECT_EQ(copy->nodes[2].intensity, 0.5f);
    EXPECT_EQ(copy->name, "Weather");
    Stream written;
    weather.Write(written);
    EXPECT_TRUE(written.Json()->is_null()); // a weather is never written
}

// The wind: a "WindEffect" emitter's particles take their push from the second layer of the weather on
// "Player", through that layer's own emitter.
class WindTest : public WeatherTest
{
protected:
    void TearDown() override
    {
        manager.Exit();
        WeatherTest::TearDown();
    }
    // Player with a weather of the given layers (the second one pushing), and a "WindEffect" emitter.
    ParticleEmitter* Scene(const std::string& playerName, size_t layers, float windIntensity, float direction)
    {
        // Each call adds a new player and rain object to the manager, so the cases must be
        // separated by Exit.
        Object* player = new Object(playerName);
        Weather* weather = new Weather();
        weather->nodes.resize(layers);
        if (layers >= 2)
        {
            weather->nodes[1].intensity = windIntensity;
            // gust is a fixture member owned by no object, declared before manager so it is
            // destroyed after it.
            weather->nodes[1].emitter = &gust;
        }
        player->AddComponent(weather);
        // As the cases show, the push points along velocityRotation.x and takes its size from
        // acceleration.x times the layer's intensity, with drag.x as its drag; the y values never
        // reach the particle.
        gust.velocityRotation = Vec2{direction, 90};
        gust.acceleration = Vec2{3, 9};
        gust.drag = Vec2{0.5f, 0.9f};

        Object* rainObject = new Object("Rain");
        ParticleEmitter* rain = new ParticleEmitter();
        rain->maxCount = 1;
        rain->lifeTime = Vec2{10, 10};
        // Not running, so it spawns nothing by itself; the test spawns its one particle by hand.
        rain->running = false;
        rain->effector = "WindEffect";
        rainObject->AddComponent(rain);
        manager.AddObject(player);
        manager.AddObject(rainObject);
        // A zero update starts both objects, after which the rain has its WindEffect linked, one
        // effect in each case.
        manager.Update(0.0f);
        return rain;
    }

    ParticleEmitter gust;
    ObjectManager manager;
};

TEST_F(WindTest, TheSecondLayerPushesParticlesSideways)
{
    struct Case
    {
        const char* player;
        size_t layers;
        float intensity, direction;
        float pushed; // acceleration.x after an update; drag 0.5 whenever pushed
    };
    // In the second case cos(180 × 3.14 / 180) is just above -1, times 0.5 × 3, about -1.5; a
    // third layer changes nothing, since the second still pushes.
    const Case cases[] = {
        {"Player", 2, 2, 0, 6},
        {"Player", 3, 0.5f, 180, std::cos(180 * 3.14f / 180) * 0.5f * 3},
        {"Player", 2, 0, 0, 0},  // a calm layer does not push
        {"Player", 1, 2, 0, 0},  // no second layer, no wind
        {"Someone", 2, 2, 0, 0}, // only the weather carried by "Player"
    };
    for (const Case& c : cases)
    {
        ParticleEmitter* rain = Scene(c.player, c.layers, c.intensity, c.direction);
        ASSERT_EQ(rain->effects.size(), 1u);
        rain->SpawnParticle("empty");
        rain->Update(0.1f);
        const ParticleEmitter::Particle& p = rain->particles[0];
        EXPECT_FLOAT_EQ(p.acceleration.x, c.pushed) << c.player << " " << c.layers << " " << c.intensity;
        EXPECT_EQ(p.acceleration.y, 0.0f);
        EXPECT_EQ(p.drag, c.pushed != 0 ? 0.5f : 0.0f);
        // The push acts from the next update on.
        EXPECT_EQ(p.velocity.x, 0.0f);
        // Clearing the manager keeps an earlier case's Player from pushing in the next case.
        manager.Exit();
    }
}
}
