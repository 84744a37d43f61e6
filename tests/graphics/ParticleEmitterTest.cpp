// The particle emitter without a GPU: the order of its draws, the pool and its count, the clock, the
// integration, effects, data, placement and what it hands the back end.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/AssetLibrarySystem.h"
#include "engine/Object.h"
#include "engine/PlatformSystem.h"
#include "engine/Stream.h"
#include "engine/Transform.h"
#include "engine/graphics/ParticleEmitter.h"
#include "tests/graphics/ParticleTesting.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"

using namespace R37;
using Particle = R37::ParticleEmitter::Particle;
using R37::Testing::LogCapture;
using R37::Testing::TempFolder;
using R37::Testing::WorkingDirectory;

namespace
{
const float kAngle = 3.14f / 180.0f;

class ParticleEmitterTest : public R37::Testing::ParticleTest
{
protected:
    // An emitter whose every particle is the same: a fixed life, unit scale, at the origin, resting.
    static void MakePlain(ParticleEmitter& emitter, unsigned int count, float life)
    {
        emitter.maxCount = count;
        emitter.lifeTime = Vec2{life, life};
        emitter.running = false;
        emitter.Initialize();
    }
    static int Alive(const ParticleEmitter& emitter)
    {
        int alive = 0;
        for (const Particle& particle : emitter.particles)
            alive += particle.dead ? 0 : 1;
        return alive;
    }
};

TEST_F(ParticleEmitterTest, SpawnDrawsEveryValueInItsFixedOrder)
{
    ParticleEmitter emitter;
    emitter.maxCount = 4;
    emitter.lifeTime = Vec2{0, 1};
    emitter.minScale = Vec2{1, 2};
    emitter.maxScale = Vec2{3, 4};
    emitter.position = Vec2{10, 20};
    emitter.spawnArea = Vec2{4, 2};
    emitter.rotation = Vec2{90, 45}; // either order
    emitter.rotationalVelocity = Vec2{-10, 10};
    emitter.color = Color{0.1f, 0.2f, 0.3f, 0.4f};
    emitter.color2 = Color{0.5f, 0.6f, 0.7f, 0.8f};
    emitter.alphaRange = Vec2{0.5f, 1};
    emitter.velocityRotation = Vec2{0, 90};
    emitter.velocitySpeed = Vec2{2, 4};
    emitter.acceleration = Vec2{3, 1};
    emitter.accelerationRotation = Vec2{180, 270};
    emitter.drag = Vec2{0.1f, 0.2f};
    emitter.intensity = 2;
    emitter.velocityOffset = Vec2{1, -1};
    emitter.hasGravity = true;
    emitter.Initialize();
    auto effector = [](ParticleEmitter&, Particle&, float) {};
    auto always = [](const ParticleEmitter&, const Particle&) { return true; };
    emitter.AddEffector(effector, always, 1.0f, "always");
    emitter.AddEffector(effector, always, 0.0f, "never");

    emitter.SpawnParticle("empty");
    ASSERT_EQ(emitter.aliveCount, 1);
    const Particle& p = emitter.particles[0];
    // The default seed's first output, 3499211612, scaled by 2^-32.
    EXPECT_NEAR(p.life, 0.81472367f, 1e-6f);

    std::mt19937 twin(5489);
    auto draw = [&](float a, float b) { return UniformFloat(twin, std::min(a, b), std::max(a, b)); };
    EXPECT_FLOAT_EQ(p.life, draw(0, 1));
    EXPECT_FLOAT_EQ(p.scale.x, draw(1, 3));
    EXPECT_FLOAT_EQ(p.scale.y, draw(2, 4));
    EXPECT_FLOAT_EQ(p.position.x, draw(8, 12));
    EXPECT_FLOAT_EQ(p.position.y, draw(19, 21));
    EXPECT_FLOAT_EQ(p.rotation, draw(45, 90));
    EXPECT_FLOAT_EQ(p.spin, draw(-10, 10));
    EXPECT_FLOAT_EQ(p.color.r, draw(0.1f, 0.5f));
    EXPECT_FLOAT_EQ(p.color.g, draw(0.2f, 0.6f));
    EXPECT_FLOAT_EQ(p.color.b, draw(0.3f, 0.7f));
    EXPECT_FLOAT_EQ(p.color.a, draw(0.4f, 0.8f));
    EXPECT_FLOAT_EQ(p.alpha, draw(0.5f, 1));
    const float launch = draw(0, 90) * kAngle;
    const float speed = draw(2, 4);
    const float magnitude = draw(1, 3);
    const float turn = draw(180, 270) * kAngle;
    EXPECT_FLOAT_EQ(p.drag, draw(0.1f, 0.2f));
    // Launch speed is intensity x 0.5 x speed, on top of the offset.
    EXPECT_FLOAT_EQ(p.velocity.x, 1 + std::cos(launch) * speed);
    EXPECT_FLOAT_EQ(p.velocity.y, -1 + std::sin(launch) * speed);
    EXPECT_FLOAT_EQ(p.acceleration.x, std::cos(turn) * magnitude);
    EXPECT_FLOAT_EQ(p.acceleration.y, std::sin(turn) * magnitude);
    EXPECT_TRUE(p.hasGravity);
    EXPECT_FALSE(p.dead);
    EXPECT_EQ(p.age, 0.0f);
    // One more draw per effect; chance 1 always applies, chance 0 (practically) never.
    draw(0, 1);
    draw(0, 1);
    EXPECT_EQ(p.effects, 1);
    EXPECT_EQ(random->generator(), twin()) << "exactly 19 draws";
}

TEST_F(ParticleEmitterTest, RangesAsTheDataGivesThem)
{
    struct Case
    {
        const char* what;
        void (*set)(ParticleEmitter&);
        bool (*holds)(const Particle&);
    };
    const Case cases[] = {
        {"reversed life time", [](ParticleEmitter& e) { e.lifeTime = Vec2{2, 1}; },
         [](const Particle& p) { return p.life >= 1 && p.life <= 2; }},
        {"square from the y range",
         [](ParticleEmitter& e) {
             e.isSquare = true;
             e.minScale = Vec2{1, 2};
             e.maxScale = Vec2{3, 4};
         },
         [](const Particle& p) { return p.scale.x == p.scale.y && p.scale.y >= 2 && p.scale.y <= 4; }},
        {"one colour is exact", [](ParticleEmitter& e) { e.color = e.color2 = Color{0.3f, 0.5f, 0.7f, 0.9f}; },
         [](const Particle& p) {
             return p.color.r == 0.3f && p.color.g == 0.5f && p.color.b == 0.7f && p.color.a == 0.9f;
         }},
        {"second colour alone varies from the default",
         [](ParticleEmitter& e) { e.color2 = Color{1, 0.5f, 0, 1}; },
         [](const Particle& p) {
             return p.color.r >= 0 && p.color.r <= 1 && p.color.g <= 0.5f && p.color.b == 0 && p.color.a == 1;
         }},
    };
    for (const Case& c : cases)
    {
        ParticleEmitter emitter;
        MakePlain(emitter, 200, 1);
        c.set(emitter);
        for (int i = 0; i < 200; ++i)
            emitter.SpawnParticle("empty");
        ASSERT_EQ(emitter.aliveCount, 200) << c.what;
        float lowest = 1e9f, highest = -1e9f;
        for (const Particle& particle : emitter.particles)
        {
            ASSERT_TRUE(c.holds(particle)) << c.what;
            lowest = std::min(lowest, particle.color.r + particle.life + particle.scale.y);
            highest = std::max(highest, particle.color.r + particle.life + particle.scale.y);
        }
        EXPECT_EQ(lowest == highest, std::string(c.what) == "one colour is exact") << c.what << ": values vary";
    }
}

TEST_F(ParticleEmitterTest, PerSpawnTruncatesTheDrawnCount)
{
    ParticleEmitter emitter;
    emitter.perSpawn = Vec2{1, 3};
    MakePlain(emitter, 1000, 10);
    std::vector<int> seen(4, 0);
    for (int i = 0; i < 200; ++i)
    {
        const int before = emitter.aliveCount;
        emitter.SpawnParticles("empty");
        ++seen[static_cast<size_t>(emitter.aliveCount - before)];
    }
    EXPECT_EQ(seen[0], 0);
    EXPECT_GT(seen[1], 70);
    EXPECT_GT(seen[2], 70);
    EXPECT_EQ(seen[3], 0); // only a draw of exactly the upper end gives 3
}

TEST_F(ParticleEmitterTest, AFullPoolStoresNothing)
{
    ParticleEmitter emitter;
    MakePlain(emitter, 5, 10);
    for (int i = 0; i < 7; ++i)
        emitter.SpawnParticle("empty");
    EXPECT_EQ(emitter.aliveCount, 5);
    EXPECT_EQ(Alive(emitter), 5);

    // Full by count: no draw at all.
    std::mt19937 before = random->generator;
    emitter.SpawnParticle("empty");
    EXPECT_EQ(random->generator, before);

    // Counted short (an effector revived a particle behind the count's back): the draws are spent and
    // the particle is dropped, for want of a free slot.
    emitter.aliveCount = 4;
    emitter.SpawnParticle("empty");
    before.discard(17);
    EXPECT_EQ(random->generator, before);
    EXPECT_EQ(emitter.aliveCount, 4);

    // No pool, or no intensity: nothing either.
    for (auto set : {+[](ParticleEmitter& e) { e.maxCount = 0; }, +[](ParticleEmitter& e) { e.intensity = 0; }})
    {
        ParticleEmitter other;
        MakePlain(other, 5, 10);
        set(other);
        other.SpawnParticle("empty");
        EXPECT_EQ(other.aliveCount, 0);
    }
}

TEST_F(ParticleEmitterTest, ADyingParticleStillMovesAndGetsItsEffects)
{
    struct Case
    {
        float dt;
        bool dies;
        bool effectFires; // the effect holds from life x 1 to life x 1.2
    };
    const Case cases[] = {{0.45f, false, false}, {0.5f, true, true}, {0.55f, true, true}, {0.65f, true, false}};
    for (const Case& c : cases)
    {
        ParticleEmitter emitter;
        emitter.velocitySpeed = Vec2{2, 2}; // launched at 1 unit a second to the right
        MakePlain(emitter, 4, 10);
        int fired = 0;
        emitter.ApplyEffectorOnTime([&fired](ParticleEmitter&, Particle&, float) { ++fired; }, 1.0f, 1.2f, 1.0f,
                                    "death");
        emitter.SpawnParticle("empty"); // a long life, and a blank slot ahead of the short one
        emitter.lifeTime = Vec2{0.5f, 0.5f};
        emitter.SpawnParticle("empty");
        ASSERT_EQ(emitter.aliveCount, 2);

        emitter.Update(c.dt);
        const Particle& shortLived = emitter.particles[1];
        EXPECT_EQ(shortLived.dead, c.dies) << c.dt;
        EXPECT_FLOAT_EQ(shortLived.position.x, c.dt) << c.dt;
        EXPECT_EQ(fired, c.effectFires ? 1 : 0) << c.dt;
        // Blank slots are not deaths.
        EXPECT_EQ(emitter.aliveCount, c.dies ? 1 : 2) << c.dt;
        EXPECT_EQ(emitter.aliveCount, Alive(emitter)) << c.dt;
    }
}

TEST_F(ParticleEmitterTest, IntegratesAccelerationGravityDragAndSpin)
{
    ParticleEmitter emitter;
    MakePlain(emitter, 1, 10);
    emitter.SpawnParticle("empty");
    Particle& p = emitter.particles[0];
    p.velocity = Vec2{1, 0};
    p.acceleration = Vec2{0, 2};
    p.drag = 0.5f;
    p.hasGravity = true;
    p.rotation = 350;
    p.spin = 200;
    emitter.Update(0.1f);
    // v += (g + a - drag v) dt, then x += v dt with the new v.
    EXPECT_NEAR(p.velocity.x, 0.95f, 1e-6f);
    EXPECT_NEAR(p.velocity.y, -0.78f, 1e-6f);
    EXPECT_NEAR(p.position.x, 0.095f, 1e-6f);
    EXPECT_NEAR(p.position.y, -0.078f, 1e-6f);
    EXPECT_NEAR(p.rotation, 10.0f, 1e-4f);
}

TEST_F(ParticleEmitterTest, TheClockCatchesUpInOneBurst)
{
    struct Case
    {
        float rate, offset, intensity, dt;
        int low, high;
    };
    const Case cases[] = {
        {0.1f, 0.05f, 2, 10, 150, 170}, // every (0.1 + 0.025) / 2 seconds on average: 160
        {0.5f, 0, 1, 0.49f, 0, 0},
        {0.5f, 0, 1, 1.0f, 2, 2},
        {0, 0, 1, 1, 1, 1},      // an interval that never advances: once an update
        {-1, 0.5f, 1, 1, 1, 1},
        {0.1f, 0, 0, 1, 0, 0},   // no intensity, no clock
    };
    for (const Case& c : cases)
    {
        ParticleEmitter emitter;
        emitter.spawnRate = c.rate;
        emitter.spawnRateOffset = c.offset;
        emitter.intensity = c.intensity;
        MakePlain(emitter, 1000, 100);
        emitter.running = true;
        emitter.Update(c.dt);
        EXPECT_GE(emitter.aliveCount, c.low) << c.rate << " " << c.offset << " " << c.dt;
        EXPECT_LE(emitter.aliveCount, c.high) << c.rate << " " << c.offset << " " << c.dt;
    }
}

// Data that once made one update take seconds or hang: each case runs in a child process that an alarm
// ends, so a regression fails in half a minute instead of hanging the run. The work itself is
// microseconds.
TEST_F(ParticleEmitterTest, SpawningIsBoundedByThePoolWhateverTheData)
{
    struct Case
    {
        const char* what;
        float rate;
        Vec2 perSpawn;
        unsigned int pool;
        float dt;
        int alive;
    };
    const Case cases[] = {
        {"an interval below the timer's resolution", 5e-8f, {1, 1}, 10, 0.016f, 10},
        {"spawns that mostly hold nothing", 5e-8f, {0, 1}, 10, 1.0f, -1},
        {"per spawn far beyond the pool", 0.5f, {2e9f, 2e9f}, 1, 1.0f, 1},
        {"per spawn beyond the free slots", 0.5f, {2e9f, 2e9f}, 3, 0.5f, 3},
        {"an endless update", 0.1f, {1, 1}, 4, INFINITY, -1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EXIT(
            {
                alarm(30);
                ParticleEmitter emitter;
                emitter.spawnRate = c.rate;
                emitter.perSpawn = c.perSpawn;
                MakePlain(emitter, c.pool, 100);
                emitter.running = true;
                emitter.Update(c.dt);
                emitter.Update(c.dt);
                const bool counted = c.alive < 0 || emitter.aliveCount == c.alive;
                std::_Exit(counted && std::isfinite(emitter.spawnTimer) ? 0 : 1);
            },
            testing::ExitedWithCode(0), "")
            << c.what;
    }
}

TEST_F(ParticleEmitterTest, AnUpdateSpawnsAtMostAPoolsWorth)
{
    // 10,000 spawns due, room for 10: the draws stop with the pool's ten (19 draws a spawn), and the
    // spawns that were due but had no room cost nothing.
    ParticleEmitter emitter;
    emitter.spawnRate = 1e-4f;
    MakePlain(emitter, 10, 100);
    emitter.running = true;
    std::mt19937 twin = random->generator;
    emitter.Update(1.0f);
    EXPECT_EQ(emitter.aliveCount, 10);
    twin.discard(10 * 19);
    EXPECT_EQ(random->generator, twin);
    EXPECT_LT(emitter.spawnTimer, emitter.spawnRate);
    EXPECT_GE(emitter.spawnTimer, 0.0f);

    // With room for every spawn due the burst is whole, as before.
    ParticleEmitter roomy;
    roomy.spawnRate = 0.25f;
    MakePlain(roomy, 10, 100);
    roomy.running = true;
    roomy.Update(1.0f);
    EXPECT_EQ(roomy.aliveCount, 4);
}

TEST_F(ParticleEmitterTest, ASpawnTakesTheFirstFreeSlotInPoolOrder)
{
    // Random spawns, updates and interferences over pools around a word of slots; before every spawn the
    // slot it must take is found by walking the pool, and after it exactly that slot holds the newcomer.
    enum Meddling
    {
        None,
        KillAll,          // the player's cutscene clears the walk dust
        Revive,           // an effector keeps dying particles alive
        Kill,             // an effector kills the particles it is given
        ReviveFromOutside // a caller writes a blank slot live
    };
    struct Case
    {
        const char* what;
        unsigned int pool;
        Vec2 life;
        Meddling meddling;
        bool resizes;
    };
    const Case cases[] = {
        {"a single slot", 1, {0.01f, 0.1f}, None, false},
        {"short and long lives", 63, {0.05f, 2.0f}, None, false},
        {"a word exactly", 64, {0.05f, 0.4f}, None, false},
        {"past a word", 200, {0.05f, 1.0f}, None, false},
        {"lives of 0 leave their slot free", 70, {0.0f, 0.0f}, None, false},
        {"some lives of 0", 130, {0.0f, 0.3f}, None, false},
        {"killed all at once", 150, {0.5f, 3.0f}, KillAll, false},
        {"revived by an effector", 130, {0.05f, 0.5f}, Revive, false},
        {"killed by an effector", 130, {0.5f, 3.0f}, Kill, false},
        {"revived from outside", 130, {0.05f, 0.5f}, ReviveFromOutside, false},
        {"a pool that changes size", 100, {0.05f, 1.0f}, None, true},
    };
    for (const Case& c : cases)
    {
        ParticleEmitter emitter;
        emitter.lifeTime = c.life;
        emitter.velocitySpeed = Vec2{1, 2};
        std::mt19937 steps(static_cast<uint32_t>(c.pool));
        auto chance = [&steps](int percent) { return static_cast<int>(steps() % 100) < percent; };
        if (c.meddling == Revive || c.meddling == Kill)
            emitter.AddEffector(
                [&chance, c](ParticleEmitter&, Particle& particle, float) {
                    if (chance(40))
                        particle.dead = c.meddling == Kill;
                },
                [](const ParticleEmitter&, const Particle&) { return true; }, 1.0f, "meddle");
        MakePlain(emitter, c.pool, 0);
        emitter.lifeTime = c.life;
        size_t spawns = 0, stored = 0;
        for (int step = 0; step < 400; ++step)
        {
            if (chance(30))
            {
                emitter.Update(0.05f);
                continue;
            }
            if (c.meddling == KillAll && chance(3))
                emitter.KillAll();
            if (c.meddling == ReviveFromOutside && chance(10) && !emitter.particles.empty())
            {
                Particle& slot = emitter.particles[steps() % emitter.particles.size()];
                if (slot.dead)
                {
                    slot.dead = false;
                    slot.life = 1.0f;
                    slot.age = 0.0f;
                    ++emitter.aliveCount;
                }
            }
            if (c.resizes && chance(3))
                emitter.maxCount = 40 + steps() % 150;

            const bool room = emitter.aliveCount < static_cast<int>(emitter.maxCount);
            std::vector<Particle> before = emitter.particles;
            if (room)
                before.resize(emitter.maxCount);
            const auto free = std::find_if(before.begin(), before.end(),
                                           [](const Particle& p) { return p.dead || p.life == 0.0f; });
            const size_t expected = static_cast<size_t>(free - before.begin());
            emitter.SpawnParticle("empty");
            ++spawns;
            ASSERT_EQ(emitter.particles.size(), before.size()) << c.what;
            for (size_t i = 0; i < before.size(); ++i)
            {
                const Particle& now = emitter.particles[i];
                const bool taken = room && i == expected;
                stored += taken;
                ASSERT_EQ(now.dead, taken ? false : before[i].dead) << c.what << ", slot " << i << ", step " << step;
                ASSERT_EQ(now.age, taken ? 0.0f : before[i].age) << c.what << ", slot " << i << ", step " << step;
                if (!taken)
                {
                    ASSERT_EQ(now.position.x, before[i].position.x) << c.what << ", slot " << i << ", step " << step;
                }
            }
        }
        EXPECT_GT(stored, spawns / 4) << c.what << ": the pool must have had room now and then";
    }
}

TEST_F(ParticleEmitterTest, ALargePoolSpawnsInStepsBoundedByTheSpawnsAndThePool)
{
    // The largest pool allowed, filling with particles that die at scattered times: finding a free slot
    // must not cost a walk over the live particles before it.
    ParticleEmitter emitter;
    MakePlain(emitter, 1u << 20, 0);
    emitter.lifeTime = Vec2{0.2f, 3.0f};
    const uint64_t words = (1u << 20) / 64;
    for (int round = 0; round < 8; ++round)
    {
        const uint64_t before = emitter.slotSearchSteps;
        const int spawns = 20000;
        for (int i = 0; i < spawns; ++i)
            emitter.SpawnParticle("empty");
        ASSERT_LE(emitter.slotSearchSteps - before, spawns + words) << "round " << round;
        emitter.Update(0.1f);
        ASSERT_EQ(emitter.aliveCount, Alive(emitter)) << "round " << round;
    }
    EXPECT_GT(emitter.aliveCount, 100000) << "the live particles the old scan walked past";
}

// The free-slot map is the emitter's, but callers write the pool too: a slot revived from outside must
// not be taken by a spawn, a slot killed from outside must be found when the map has no other (the map
// is read afresh, from its first word), and that reading happens once between two updates, not once a
// spawn, so a full pool costs one more walk a frame.
TEST_F(ParticleEmitterTest, TheFreeSlotMapFollowsWritesFromOutside)
{
    constexpr unsigned int kPool = 64 * 50;
    const size_t words = kPool / 64;
    auto fill = [&](ParticleEmitter& emitter) {
        MakePlain(emitter, kPool, 100.0f);
        for (unsigned int i = 0; i < kPool; ++i)
            emitter.SpawnParticle("empty");
        emitter.Update(0.01f);
        ASSERT_EQ(emitter.aliveCount, static_cast<int>(kPool));
    };
    auto killFromOutside = [](ParticleEmitter& emitter, size_t slot) {
        emitter.particles[slot].dead = true;
        --emitter.aliveCount;
    };
    auto spawnLandsIn = [](ParticleEmitter& emitter, size_t slot) {
        emitter.particles[slot].position.x = -1.0f;
        emitter.SpawnParticle("empty");
        return !emitter.particles[slot].dead && emitter.particles[slot].position.x != -1.0f &&
               emitter.particles[slot].age == 0.0f;
    };

    {
        SCOPED_TRACE("killed from outside in a full pool, in its first word and its last");
        ParticleEmitter emitter;
        fill(emitter);
        killFromOutside(emitter, 3);
        EXPECT_TRUE(spawnLandsIn(emitter, 3));
        emitter.Update(0.01f);
        killFromOutside(emitter, kPool - 2);
        EXPECT_TRUE(spawnLandsIn(emitter, kPool - 2));
    }
    {
        SCOPED_TRACE("revived from outside while marked free");
        ParticleEmitter emitter;
        fill(emitter);
        emitter.particles[5].life = 0.001f;
        emitter.particles[70].life = 0.001f;
        emitter.Update(0.01f); // both die and are marked free
        ASSERT_TRUE(emitter.particles[5].dead && emitter.particles[70].dead);
        emitter.particles[5].dead = false;
        emitter.particles[5].life = 100.0f;
        emitter.particles[5].age = 0.5f;
        ++emitter.aliveCount;
        EXPECT_TRUE(spawnLandsIn(emitter, 70));
        EXPECT_EQ(emitter.particles[5].age, 0.5f) << "the revived particle lives on";
    }
    {
        // A writer that revives particles without counting them leaves the count short: the pool is full
        // while the count says there is room, and every spawn finds the map empty of free slots.
        SCOPED_TRACE("a full pool is read afresh once between updates");
        ParticleEmitter emitter;
        fill(emitter);
        for (size_t slot = 0; slot < kPool; slot += 3)
            emitter.particles[slot].life = 0.001f;
        emitter.Update(0.01f);
        for (size_t slot = 0; slot < kPool; slot += 3)
        {
            emitter.particles[slot].dead = false;
            emitter.particles[slot].life = 100.0f;
        }
        const uint64_t before = emitter.slotSearchSteps;
        constexpr int kSpawns = 1000;
        for (int i = 0; i < kSpawns; ++i)
            emitter.SpawnParticle("empty");
        EXPECT_LE(emitter.slotSearchSteps - before, 2 * words + kSpawns);
        EXPECT_EQ(Alive(emitter), static_cast<int>(kPool)) << "no spawn found room";
    }
}

TEST_F(ParticleEmitterTest, ANonLoopingEmitterRunsForItsRunTime)
{
    ParticleEmitter emitter;
    emitter.spawnRate = 0.125f; // four spawns in each half second, exactly
    emitter.runTime = 2;
    MakePlain(emitter, 1000, 100);
    emitter.looping = false;
    emitter.running = true;
    for (int i = 0; i < 3; ++i)
        emitter.Update(0.5f);
    EXPECT_TRUE(emitter.running);
    emitter.Update(0.5f);
    EXPECT_FALSE(emitter.running);
    EXPECT_EQ(emitter.runTimer, 0.0f);
    const int spawned = emitter.aliveCount;
    EXPECT_EQ(spawned, 16);
    emitter.Update(0.5f);
    EXPECT_EQ(emitter.aliveCount, spawned);

    emitter.running = true; // a fresh run
    for (int i = 0; i < 4; ++i)
        emitter.Update(0.5f);
    EXPECT_FALSE(emitter.running);
    EXPECT_EQ(emitter.aliveCount, 2 * spawned);
}

TEST_F(ParticleEmitterTest, EffectsSteerTheParticlesThatCarryThem)
{
    // The share of particles that carry an effect follows its chance.
    for (float chance : {0.0f, 0.5f, 1.0f})
    {
        ParticleEmitter emitter;
        MakePlain(emitter, 2000, 10);
        emitter.AddEffector([](ParticleEmitter&, Particle&, float) {},
                            [](const ParticleEmitter&, const Particle&) { return true; }, chance, "some");
        for (int i = 0; i < 2000; ++i)
            emitter.SpawnParticle("empty");
        int carrying = 0;
        for (const Particle& particle : emitter.particles)
            carrying += particle.effects;
        EXPECT_NEAR(carrying / 2000.0f, chance, 0.04f) << chance;
    }

    // The effector runs where the particle carries the effect and its condition holds.
    ParticleEmitter emitter;
    emitter.spawnArea = Vec2{2, 0}; // x from -1 to 1
    MakePlain(emitter, 100, 10);
    int counted = 0;
    emitter.AddEffector([](ParticleEmitter&, Particle& p, float) { p.velocity.y = 5; },
                        [](const ParticleEmitter&, const Particle& p) { return p.position.x > 0; }, 1.0f, "lift");
    emitter.AddEffector([&counted](ParticleEmitter&, Particle&, float) { ++counted; },
                        [](const ParticleEmitter&, const Particle&) { return true; }, 0.5f, "count");
    // Empty functions are refused.
    emitter.AddEffector(nullptr, [](const ParticleEmitter&, const Particle&) { return true; }, 1.0f, "none");
    emitter.ApplyEffectorOnTime(nullptr, 0, 1, 1.0f, "none");
    ASSERT_EQ(emitter.effects.size(), 2u);
    for (int i = 0; i < 100; ++i)
        emitter.SpawnParticle("empty");
    emitter.Update(0.01f);
    int carryingCount = 0;
    for (const Particle& p : emitter.particles)
    {
        EXPECT_EQ(p.effects % 10, 1);
        EXPECT_EQ(p.velocity.y == 5, p.position.x > 0) << p.position.x;
        carryingCount += p.effects / 10;
    }
    EXPECT_EQ(counted, carryingCount);
    EXPECT_GT(counted, 25);
    EXPECT_LT(counted, 75);
}

TEST_F(ParticleEmitterTest, TenEffectsAtMost)
{
    ParticleEmitter emitter;
    MakePlain(emitter, 1, 10);
    auto effector = [](ParticleEmitter&, Particle&, float) {};
    auto always = [](const ParticleEmitter&, const Particle&) { return true; };
    LogCapture log(TraceWarning);
    for (int i = 0; i < 11; ++i)
        emitter.AddEffector(effector, always, 1.0f, "e" + std::to_string(i));
    EXPECT_EQ(emitter.effects.size(), 10u);
    EXPECT_NE(log.Text().find("\"e10\""), std::string::npos);
    emitter.SpawnParticle("empty");
    EXPECT_EQ(emitter.particles[0].effects, 1111111111);
}

TEST_F(ParticleEmitterTest, PositionFollowsTheTransformAsAScreenFractionWhenAnchored)
{
    PlatformSystem* platform = Register(new PlatformSystem()); // no window: its configured 1024 x 768
    platform->settings.width = 1024;
    platform->settings.height = 768;
    ParticleEmitter* emitter = new ParticleEmitter();
    Object* object = MakeObject("Feed", Vec2{512, 3}, Vec2{1, 1}, emitter);
    object->GetComponent<Transform>()->xAnchor = XAnchorCenter;
    emitter->Initialize();
    emitter->Update(0.0f);
    EXPECT_FLOAT_EQ(emitter->position.x, 0.5f);
    EXPECT_FLOAT_EQ(emitter->position.y, 3.0f); // no Y anchor: world units
    // Back to world units: 0.5 of 1024 pixels at 64 pixels a unit.
    const Vec2 screen = emitter->GetScreenPosition();
    EXPECT_FLOAT_EQ(screen.x, 8.0f);
    EXPECT_FLOAT_EQ(screen.y, 3.0f);

    // Without a Transform the position is left alone.
    ParticleEmitter loose;
    loose.position = Vec2{7, 7};
    loose.Update(0.0f);
    EXPECT_EQ(loose.position.x, 7.0f);
}

TEST_F(ParticleEmitterTest, RendersLiveParticlesOnly)
{
    const SpriteSource* sheet = MakeSheet("Dot.png", 8, 8, 1, 1);
    ParticleEmitter* emitter = new ParticleEmitter();
    emitter->mesh = MakeMesh(1, 1);
    emitter->spriteSource = sheet;
    MakeObject("Rain", Vec2{}, Vec2{1, 1}, emitter);
    MakePlain(*emitter, 4, 10);
    emitter->SpawnParticle("empty");
    emitter->SpawnParticle("empty");
    Particle& first = emitter->particles[0];
    first.position = Vec2{3, 2};
    first.scale = Vec2{2, 0.5f};
    first.rotation = 90;
    first.color = Color{0.2f, 0, 0, 1};
    first.alpha = 0.5f;
    emitter->particles[1].sprite = nullptr;
    emitter->particles[1].dead = true;
    // particles[2] and [3] are blank: no draw.

    emitter->Render();
    ASSERT_EQ(Draws().size(), 1u);
    const cbPerObject& drawn = Draws()[0].constants;
    EXPECT_EQ(Draws()[0].shader, graphics->d3d.texturedPS);
    EXPECT_EQ(drawn.tintColor.r, 0.2f);
    EXPECT_EQ(drawn.alpha, 0.5f);
    EXPECT_EQ(drawn.texOffset.x, 0.0f);
    // Scaled, turned a quarter counter-clockwise (by 3.14 / 180 a degree), moved: local +x ends up above.
    const float c = std::cos(90 * kAngle), s = std::sin(90 * kAngle);
    EXPECT_FLOAT_EQ(drawn.transform.m[0][0], 2 * c);
    EXPECT_FLOAT_EQ(drawn.transform.m[1][0], 2 * s);
    EXPECT_FLOAT_EQ(drawn.transform.m[0][1], -0.5f * s);
    EXPECT_FLOAT_EQ(drawn.transform.m[1][1], 0.5f * c);
    EXPECT_EQ(drawn.transform.m[0][3], 3.0f);
    EXPECT_EQ(drawn.transform.m[1][3], 2.0f);

    // An untextured particle draws with the plain shader.
    emitter->particles[1].dead = false;
    graphics->d3d.recordedDraws.clear();
    emitter->Render();
    ASSERT_EQ(Draws().size(), 2u);
    EXPECT_EQ(Draws()[1].shader, graphics->d3d.plainPS);
}

TEST_F(ParticleEmitterTest, WithoutAMeshItWarnsEveryFrameAndStillUpdates)
{
    ParticleEmitter* emitter = new ParticleEmitter();
    MakeObject("Sparks", Vec2{}, Vec2{1, 1}, emitter);
    MakePlain(*emitter, 2, 10);
    emitter->SpawnParticle("empty");
    LogCapture log(TraceWarning);
    emitter->Render();
    emitter->Update(0.5f);
    emitter->Render();
    EXPECT_EQ(log.Text(), "Object \"Sparks\"'s ParticleEmitter is missing a Mesh.\n"
                          "Object \"Sparks\"'s ParticleEmitter is missing a Mesh.\n");
    EXPECT_TRUE(Draws().empty());
    EXPECT_FLOAT_EQ(emitter->particles[0].age, 0.5f);
}

TEST_F(ParticleEmitterTest, CloneCopiesThePoolAndEffectsButNotTheCount)
{
    ParticleEmitter emitter;
    MakePlain(emitter, 3, 10);
    emitter.effector = "WindEffect";
    emitter.AddEffect("WindEffect");
    emitter.AddEffect("Gust"); // not a built-in effect
    emitter.SpawnParticle("empty");
    std::unique_ptr<ParticleEmitter> copy(static_cast<ParticleEmitter*>(emitter.Clone()));
    EXPECT_EQ(copy->aliveCount, 0);
    EXPECT_EQ(copy->random, nullptr);
    EXPECT_EQ(copy->particles.size(), 3u);
    EXPECT_FALSE(copy->particles[0].dead);
    ASSERT_EQ(copy->effects.size(), 1u);
    EXPECT_EQ(copy->effects[0].name, "wind");
    EXPECT_EQ(copy->effects[0].chance, 1.0f);
    EXPECT_EQ(copy->effector, "WindEffect");
    EXPECT_EQ(copy->name, "ParticleEmitter");
    emitter.Exit();
    EXPECT_TRUE(emitter.particles.empty());
}

class ParticleEmitterDataTest : public ParticleEmitterTest
{
protected:
    void SetUp() override
    {
        ParticleEmitterTest::SetUp();
        Register(new AssetLibrarySystem<const Mesh>());
        folder.Write("Data/Meshes/Mesh1x1.json", R"({"Columns": 1, "Rows": 1})");
    }
    void ReadInto(ParticleEmitter& emitter, const std::string& json)
    {
        Stream stream(folder.Write("block.json", json));
        LogCapture quiet(TraceError);
        emitter.Read(stream);
    }

    TempFolder folder;
    WorkingDirectory workingDirectory{folder.path};
};

TEST_F(ParticleEmitterDataTest, ReadsTheKeysWithTheirRules)
{
    ParticleEmitter emitter;
    ReadInto(emitter, R"J({"Particle Max Count": true, "Looping": false, "Running": false, "Run Time": 3,
        "Position": [1, 2], "Spawn Area": [3, 4], "Spawn Rate": 0.5, "Spawn Rate Offset": 0.25, "Is Square": true,
        "Sprite Source": "NULL", "Mesh": "Mesh1x1", "Color": [0.1, 0.2, 0.3, 0.4], "Alpha Range": [0.2, 0.3],
        "Life Time": [1, 2], "Per Spawn": [2, 5], "Max Scale": [5, 6], "Min Scale": [0.5, 0.6],
        "Rotation": [10, 20], "Rotational Velocity": [30, 40], "Velocity (Rotation)": [50, 60],
        "Velocity (Speed)": [7, 8], "Velocity Offset": [9, 9], "Acceleration": [1, 1.5],
        "Acceleration (Rotation)": [70, 80], "Has Gravity": true, "Drag Coefficent": [0.1, 0.2],
        "Intensity": 0.75, "Effector Name": "Worm", "Effector": "WindEffect"})J");
    EXPECT_EQ(emitter.maxCount, 1u); // a boolean counts as 0 or 1
    EXPECT_FALSE(emitter.looping);
    EXPECT_EQ(emitter.position.y, 2.0f);
    ASSERT_NE(emitter.mesh, nullptr);
    EXPECT_EQ(emitter.mesh->name, "Mesh1x1");
    EXPECT_EQ(emitter.color2.b, 0.3f); // one colour read is both bounds
    EXPECT_EQ(emitter.velocityOffset.x, 0.0f); // written, never read
    EXPECT_EQ(emitter.effectorName, "Worm");
    EXPECT_EQ(emitter.effector, "WindEffect");

    // On top: "Color 2" after "Color", a mesh that cannot be loaded leaves none, absent keys stay.
    ReadInto(emitter, R"J({"Color": [1, 1, 1, 1], "Color 2": [0, 0, 0, 0], "Mesh": "Missing",
                          "Particle Max Count": 300})J");
    EXPECT_EQ(emitter.color.r, 1.0f);
    EXPECT_EQ(emitter.color2.r, 0.0f);
    EXPECT_EQ(emitter.mesh, nullptr);
    EXPECT_EQ(emitter.maxCount, 300u);
    EXPECT_EQ(emitter.runTime, 3.0f);

    // A negative count wraps to four billion: refused at Initialize rather than allocated.
    ReadInto(emitter, R"({"Particle Max Count": -1})");
    EXPECT_EQ(emitter.maxCount, 4294967295u);
    LogCapture log(TraceWarning);
    emitter.Initialize();
    EXPECT_EQ(log.Text(), "[ParticleEmitter] No room for 4294967295 particles; the emitter holds none.\n");
    EXPECT_EQ(emitter.maxCount, 0u);
    EXPECT_TRUE(emitter.particles.empty());
    emitter.SpawnParticle("empty");
    EXPECT_EQ(emitter.aliveCount, 0);
}

TEST_F(ParticleEmitterDataTest, WriteThenReadGivesTheSameEmitter)
{
    ParticleEmitter original;
    ReadInto(original, R"J({"Particle Max Count": 64, "Looping": false, "Running": false, "Run Time": 3,
        "Spawn Area": [3, 4], "Spawn Rate": 0.5, "Spawn Rate Offset": 0.25, "Is Square": true, "Mesh": "Mesh1x1",
        "Color": [0.1, 0.2, 0.3, 0.4], "Color 2": [0.5, 0.6, 0.7, 0.8], "Alpha Range": [0.2, 0.3],
        "Life Time": [1, 2], "Per Spawn": [2, 5], "Max Scale": [5, 6], "Min Scale": [0.5, 0.6],
        "Rotation": [10, 20], "Rotational Velocity": [30, 40], "Velocity (Rotation)": [50, 60],
        "Velocity (Speed)": [7, 8], "Acceleration": [1, 1.5], "Acceleration (Rotation)": [70, 80],
        "Has Gravity": true, "Drag Coefficent": [0.1, 0.2], "Intensity": 0.75,
        "Position": [1, 2], "Effector Name": "Worm", "Effector": "WindEffect"})J");
    original.velocityOffset = Vec2{9, -9};
    Stream written;
    original.Write(written);
    const nlohmann::json& json = *written.Json();
    EXPECT_TRUE(json["Particle Max Count"].is_number_unsigned());
    EXPECT_EQ(json["Sprite Source"], "NULL");
    EXPECT_EQ(json["Velocity Offset"], nlohmann::json::parse("[9.0, -9.0]"));
    EXPECT_EQ(json["Color 2"].size(), 4u);
    for (const char* unwritten : {"Position", "Effector Name", "Effector"})
        EXPECT_FALSE(json.contains(unwritten)) << unwritten;

    ParticleEmitter copy;
    copy.Read(written);
    Stream again;
    copy.Write(again);
    nlohmann::json expected = json;
    expected["Velocity Offset"] = nlohmann::json::parse("[0.0, 0.0]"); // not read back
    EXPECT_EQ(*again.Json(), expected);
}
}
