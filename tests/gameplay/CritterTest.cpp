// Critters: the wall-aware choice of tiles, wandering with arrival and rest, the squirrel's chained
// moves and facing, leaving once the player is far, and spawning where a spawner's particles die.
// Expected draws were computed outside the engine, by a separate program applying the documented draw
// order to the raw outputs of a 32-bit Mersenne Twister with the given seed.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/RandomNumberSystem.h"
#include "engine/TilemapCollider.h"
#include "engine/graphics/ParticleEmitter.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteAnimator.h"
#include "gameplay/CritterSetup.h"
#include "gameplay/CritterSystem.h"
#include "gameplay/SquirrelBehavior.h"
#include "gameplay/WormBehavior.h"
#include "tests/gameplay/BehaviorWorld.h"

using namespace R37;
using R37::Testing::ReadJson;

namespace
{
// 8 x 7 cells, one unit each, row 0 at the top; 1 = wall. Columns 5 to 7 are solid rock.
const std::vector<int> kWalls = {
    1, 1, 1, 1, 1, 1, 1, 1,
    0, 0, 0, 0, 0, 1, 1, 1,
    0, 1, 0, 0, 0, 1, 1, 1,
    0, 0, 0, 0, 0, 1, 1, 1,
    0, 0, 1, 1, 1, 1, 1, 1,
    0, 0, 1, 0, 0, 1, 1, 1,
    0, 0, 1, 1, 1, 1, 1, 1,
};
constexpr float kFrame = 1.0f / 60.0f;

class CritterTest : public R37::Testing::BehaviorWorld
{
protected:
    void SetUp() override
    {
        BehaviorWorld::SetUp();
        random = Add(new RandomNumberSystem());
        factory->AddPrototype(new WormBehavior());
        factory->AddPrototype(new SquirrelBehavior());
        folder.Write("Data/Objects/WormCritter.json", R"({"Object Name": "WormCritter", "Components": [
            {"Component Name": "Transform"}, {"Component Name": "WormBehavior", "Move Speed": 1}]})");
        folder.Write("Data/Objects/SquirrelCritter.json", R"({"Object Name": "SquirrelCritter", "Components": [
            {"Component Name": "Transform"}, {"Component Name": "SquirrelBehavior", "Move Speed": 3}]})");
    }

    void Seed(uint32_t seed) { random->generator.seed(seed); }

    TilemapCollider* PlaceWalls()
    {
        auto* walls = new TilemapCollider();
        walls->width = 8;
        walls->height = 7;
        walls->cells = kWalls;
        Place("TilemapCollider-Walls", {walls});
        Frame(0.0f);
        return walls;
    }

    // A critter with an animator and a sprite; started by the next Frame.
    template <typename T>
    T* PlaceCritter(Vec2 at, float moveSpeed)
    {
        T* critter = new T();
        critter->moveSpeed = moveSpeed;
        animator = new SpriteAnimator();
        sprite = new Sprite();
        Place("Critter", {sprite, animator, critter}, at);
        return critter;
    }

    static Vec2 Where(const BaseComponent* component)
    {
        return component->GetOwner()->GetComponent<Transform>()->translation;
    }

    RandomNumberSystem* random = nullptr;
    SpriteAnimator* animator = nullptr;
    Sprite* sprite = nullptr;
};
}

TEST_F(CritterTest, FreeNeighboursFollowTheWallTilesAndTheGridEdge)
{
    auto* worm = PlaceCritter<WormBehavior>(Vec2{}, 0.0f);
    Frame(0.0f);
    EXPECT_EQ(worm->GetFreeNeighbours(), 255) << "no walls in the scene: everything is free";

    PlaceWalls();
    struct Case
    {
        Vec2 at;
        int mask;
    } cases[] = {
        {{3.2f, -4.9f}, 0b01000000},  // column 3, row 5: only the tile to the right is open
        {{0.0f, -1.0f}, 0b01010111},  // the left edge: the three columns off the grid count as free
        {{-0.7f, 0.3f}, 0b10111111},  // truncated towards zero: still column 0, row 0
        {{4.0f, -6.0f}, 0b10011101},  // the bottom edge
        {{6.0f, -3.0f}, 0},           // inside the rock
    };
    for (const Case& c : cases)
    {
        worm->GetOwner()->GetComponent<Transform>()->translation = c.at;
        EXPECT_EQ(worm->GetFreeNeighbours(), c.mask) << c.at.x << ", " << c.at.y;
    }
}

TEST_F(CritterTest, ANewTargetLiesNearAFreeNeighbourOrNearTheOldTargetWithoutWalls)
{
    auto* worm = PlaceCritter<WormBehavior>(Vec2{2.0f, 3.0f}, 0.0f);
    Frame(0.0f);
    Seed(7);
    worm->target = Vec2{2.0f, 3.0f};
    worm->PickNewTarget();
    EXPECT_FLOAT_EQ(worm->target.x, 1.1820172f) << "within 1.5 of the old target, eight tiles to pick from";
    EXPECT_FLOAT_EQ(worm->target.y, 3.8397565f);

    PlaceWalls();
    Transform* transform = worm->GetOwner()->GetComponent<Transform>();
    struct Case
    {
        uint32_t seed;
        Vec2 at;
        Vec2 expected;
    } cases[] = {
        {7, {3.2f, -4.9f}, {3.7818713f, -4.7760649f}},   // neighbour 6, the only one: near (4, -5)
        {10, {0.0f, -1.0f}, {-0.16099107f, -2.3833985f}}, // the fourth of five free: neighbour 4, near (0, -2)
    };
    for (const Case& c : cases)
    {
        Seed(c.seed);
        transform->translation = c.at;
        worm->PickNewTarget();
        EXPECT_FLOAT_EQ(worm->target.x, c.expected.x) << c.seed;
        EXPECT_FLOAT_EQ(worm->target.y, c.expected.y) << c.seed;
    }

    // Boxed in: the target stays and nothing is drawn.
    Seed(7);
    transform->translation = Vec2{6.0f, -3.0f};
    worm->target = Vec2{9.0f, 9.0f};
    worm->PickNewTarget();
    EXPECT_FLOAT_EQ(worm->target.x, 9.0f);
    EXPECT_FLOAT_EQ(worm->target.y, 9.0f);
    EXPECT_EQ(random->generator(), 327741615u) << "the first output of seed 7 is still to come";
}

TEST_F(CritterTest, AWormCrawlsToItsTargetIsSnappedOntoItAndRests)
{
    // 1.02 units at 2 a second is not a whole number of frame steps: the worm must still stop on it,
    // not swing across it for ever.
    struct Case
    {
        float distance;
        int updates; // until it rests: the last step reaches the target, the next one sees it there
    } cases[] = {{1.0f, 31}, {1.02f, 32}};
    for (const Case& c : cases)
    {
        auto* worm = PlaceCritter<WormBehavior>(Vec2{}, 2.0f);
        ReadJson(*worm, R"({"Move Speed": 2})");
        Frame(0.0f);
        Seed(7);
        worm->state = CritterBehavior::Moving;
        worm->target = Vec2{c.distance, 0.0f};
        animator->frameRange = Vec2{1.0f, 5.0f};
        int updates = 0;
        while (worm->state == CritterBehavior::Moving && updates < 100)
        {
            worm->Update(kFrame);
            ++updates;
        }
        EXPECT_EQ(updates, c.updates) << c.distance;
        EXPECT_EQ(Where(worm).x, c.distance) << "snapped exactly";
        EXPECT_EQ(Where(worm).y, 0.0f);
        EXPECT_FLOAT_EQ(worm->waitTimer, 4.3052330f) << "between 4 and 8";
        EXPECT_EQ(animator->frameRange.x, 0.0f);
        EXPECT_EQ(animator->frameRange.y, 0.0f);
        EXPECT_EQ(animator->currentFrame, 0);
        worm->GetOwner()->Destroy();
    }

    // A fresh worm picks its first target at its first update and starts crawling.
    auto* worm = PlaceCritter<WormBehavior>(Vec2{}, 2.0f);
    Seed(7);
    Frame(kFrame);
    EXPECT_EQ(worm->state, CritterBehavior::Moving);
    EXPECT_FLOAT_EQ(worm->target.x, -0.81798279f);
    EXPECT_FLOAT_EQ(worm->target.y, 0.83975649f);
    EXPECT_EQ(animator->frameRange.x, 1.0f);
    EXPECT_EQ(animator->frameRange.y, 5.0f);
    EXPECT_EQ(animator->currentFrame, 1);
}

TEST_F(CritterTest, ASquirrelChainsMovesAndFacesWhereItGoes)
{
    auto* squirrel = PlaceCritter<SquirrelBehavior>(Vec2{}, 3.0f);
    Seed(14);

    struct Event
    {
        int state;
        Vec2 target;
        int flipX;
    };
    std::vector<Event> seen;
    Vec2 lastTarget = squirrel->target;
    int lastState = squirrel->state;
    for (int update = 0; update < 600 && seen.size() < 3; ++update)
    {
        Frame(kFrame); // the first one starts it, and it picks its first target at once
        if (squirrel->state != lastState || squirrel->target.x != lastTarget.x || squirrel->target.y != lastTarget.y)
            seen.push_back({squirrel->state, squirrel->target, sprite->flipX});
        lastTarget = squirrel->target;
        lastState = squirrel->state;
    }
    ASSERT_EQ(seen.size(), 3u);
    // Off to the right: mirrored.
    EXPECT_EQ(seen[0].state, CritterBehavior::Moving);
    EXPECT_FLOAT_EQ(seen[0].target.x, 1.2656803f);
    EXPECT_FLOAT_EQ(seen[0].target.y, 0.81949520f);
    EXPECT_EQ(seen[0].flipX, -1);
    // Arrived and drew 1: straight on to the next tile, back to the left, unmirrored.
    EXPECT_EQ(seen[1].state, CritterBehavior::Moving);
    EXPECT_FLOAT_EQ(seen[1].target.x, 0.86452746f);
    EXPECT_FLOAT_EQ(seen[1].target.y, -0.65636396f);
    EXPECT_EQ(seen[1].flipX, 1);
    // Arrived and drew 0: it stops on the target and rests up to 3 seconds.
    EXPECT_EQ(seen[2].state, CritterBehavior::Waiting);
    EXPECT_EQ(Where(squirrel).x, seen[1].target.x);
    EXPECT_EQ(Where(squirrel).y, seen[1].target.y);
    EXPECT_FLOAT_EQ(squirrel->waitTimer, 0.92920780f);
    EXPECT_EQ(animator->frameRange.x, 0.0f);
    EXPECT_EQ(animator->currentFrame, 0);
}

TEST_F(CritterTest, ACritterLeavesAfterItsTimeOnlyOnceThePlayerIsTwentyAway)
{
    struct Case
    {
        const char* name;
        bool withPlayer;
        float distance;
        bool gone;
    } cases[] = {
        {"player 19 away", true, 19.0f, false},
        {"player 20 away", true, 20.0f, true},
        {"no player", false, 0.0f, true},
    };
    for (const Case& c : cases)
    {
        Object* player = c.withPlayer ? Place("Player", {}, Vec2{c.distance, 0.0f}) : nullptr;
        auto* worm = PlaceCritter<WormBehavior>(Vec2{}, 0.0f);
        worm->waitTimer = 100.0f; // no wandering
        worm->lifeTimer = 0.5f;
        Frame(0.0f);
        for (int update = 0; update < 29; ++update)
            Frame(kFrame);
        EXPECT_FALSE(worm->GetOwner()->destroyed) << c.name << ": its time is not up yet";
        for (int update = 0; update < 60; ++update)
            Frame(kFrame);
        EXPECT_EQ(IsLive("Critter"), !c.gone) << c.name;
        if (!c.gone)
        {
            // Stays until the player walks off.
            player->GetComponent<Transform>()->translation = Vec2{20.0f, 0.0f};
            Frame(kFrame);
            Frame(kFrame);
            EXPECT_FALSE(IsLive("Critter")) << c.name;
        }
        if (player)
            player->Destroy();
        Frame(0.0f);
    }
}

TEST_F(CritterTest, ADyingParticleLeavesACritterOfTheEmittersKind)
{
    PlaceWalls();
    ParticleEmitter emitter;
    ParticleEmitter::Particle particle;
    particle.scale = Vec2{0.5f, 0.6f};
    struct Case
    {
        const char* kind;
        Vec2 at;
        const char* made; // null: nothing is made
        Vec2 placed;
        bool lasts;
    } cases[] = {
        {"worm", {3.2f, -4.9f}, "WormCritter", {3.2f, -4.9f}, true},         // any letter case
        {"Squirrel", {0.3f, -1.2f}, "SquirrelCritter", {0.3f, -1.2f}, true},
        {"Bird", {0.3f, -1.2f}, nullptr, {}, false},
        {"WORM", {1.1f, -2.2f}, "WormCritter", {2.0f, -2.0f}, true},          // on a wall: neighbour 6, exactly
        {"WORM", {6.0f, -3.0f}, "WormCritter", {6.0f, -3.0f}, false},         // walled in: dropped
    };
    for (const Case& c : cases)
    {
        Seed(8);
        emitter.effectorName = c.kind;
        particle.position = c.at;
        const size_t before = Manager().pending.size();
        CritterSetup::SpawnCritter(emitter, particle, kFrame);
        if (!c.made)
        {
            EXPECT_EQ(Manager().pending.size(), before) << c.kind;
            continue;
        }
        ASSERT_EQ(Manager().pending.size(), before + 1) << c.kind;
        Object* critter = Manager().pending.back();
        EXPECT_EQ(critter->name, c.made);
        Transform* transform = critter->GetComponent<Transform>();
        EXPECT_EQ(transform->translation.x, c.placed.x) << c.kind;
        EXPECT_EQ(transform->translation.y, c.placed.y) << c.kind;
        EXPECT_EQ(transform->scale.x, 0.5f);
        EXPECT_EQ(transform->scale.y, 0.6f);
        Frame(0.0f);
        EXPECT_EQ(IsLive(c.made), c.lasts) << c.kind << " at " << c.at.x << ", " << c.at.y;
        if (Object* live = Manager().FindObject(c.made))
            live->Destroy();
        Frame(0.0f);
    }
}

TEST_F(CritterTest, ASpawnerMakesACritterWhereEachParticleDies)
{
    factory->AddPrototype(new CritterSetup());
    auto* setup = new CritterSetup();
    ReadJson(*setup, R"({"Name": "Spawn Worms"})");
    auto* emitter = new ParticleEmitter();
    ReadJson(*emitter, R"({"Particle Max Count": 2, "Looping": true, "Running": true, "Spawn Rate": 0.5,
                           "Life Time": [0.25, 0.25], "Min Scale": [0.7, 0.7], "Max Scale": [0.7, 0.7],
                           "Effector Name": "Worm"})");
    Place("Spawner", {emitter, setup}, Vec2{2.0f, -2.0f});
    Frame(0.0f);
    ASSERT_EQ(emitter->effects.size(), 1u);
    EXPECT_EQ(emitter->effects[0].name, "Spawn Worms");
    EXPECT_TRUE(setup->armed);

    int made = 0;
    for (int update = 0; update < 54; ++update)
    {
        Frame(kFrame);
        made = 0;
        for (Object* object : Manager().objects)
            made += object->name == "WormCritter";
    }
    EXPECT_EQ(made, 1) << "the first particle was born at 0.5 s and died at 0.75 s";
    Object* worm = Manager().FindObject("WormCritter");
    ASSERT_NE(worm, nullptr);
    EXPECT_EQ(worm->GetComponent<Transform>()->scale.x, 0.7f);

    // Each copy of the setup arms its own emitter again.
    auto* copy = static_cast<CritterSetup*>(setup->Clone());
    EXPECT_EQ(copy->effectName, "Spawn Worms");
    copy->Initialize();
    EXPECT_FALSE(copy->armed);
    delete copy;
    CritterSystem system;
    system.flag = true;
    system.Initialize();
    EXPECT_FALSE(system.flag);
    EXPECT_EQ(system.name, "CritterSystem");
}
