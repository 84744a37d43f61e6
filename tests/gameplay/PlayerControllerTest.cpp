// The player's legs: direction from the actions, the walking and idle animations, velocity, draw order,
// the saved position, and the reactions to pause and cutscene cues.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/Physics.h"
#include "engine/RectangleCollider.h"
#include "engine/Stream.h"
#include "engine/TilemapCollider.h"
#include "engine/audio/AudioEmitter.h"
#include "engine/graphics/ParticleEmitter.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteAnimator.h"
#include "engine/graphics/TilemapRenderer.h"
#include "gameplay/PlayerController.h"
#include "gameplay/SaveSystem.h"
#include "tests/gameplay/PlayerFixture.h"
#include "tests/support/LogCapture.h"

using namespace R37;

namespace
{
// One frame at 60 frames a second. The friction case with friction 30 uses it: 30 * 1/60 = 0.5 of
// the velocity is removed, so (4, -2) becomes (2, -1).
constexpr float frame = 1.0f / 60.0f;

class PlayerControllerTest : public Testing::PlayerFixture
{
protected:
    // The player as its archetype builds it, initialised by the manager. Its sound emitter, with no
    // sound engine to register with, logs every call it gets.
    void MakePlayer(bool withSound = false)
    {
        // The scene's place (2, -3) is the position a zero saved position leaves standing in the
        // save test.
        player = Place("Player", Vec2{2.0f, -3.0f});
        sprite = new Sprite();
        animator = new SpriteAnimator();
        physics = new Physics();
        controller = new PlayerController();
        controller->maxVelocity = 4.0f;
        controller->acceleration = 48.0f;
        controller->friction = 10.0f;
        // Each walk range covers four sheet frames. Each idle range is the single first frame of
        // that walk range.
        controller->downRange = Vec2{0, 3};
        controller->leftRange = Vec2{4, 7};
        controller->rightRange = Vec2{8, 11};
        controller->upRange = Vec2{12, 15};
        controller->downIdleRange = Vec2{0, 0};
        controller->leftIdleRange = Vec2{4, 4};
        controller->rightIdleRange = Vec2{8, 8};
        controller->upIdleRange = Vec2{12, 12};
        // Sprite, animator, controller and physics are added in this order, so the controller's
        // velocity is on the Physics the manager moves the object with.
        for (BaseComponent* component : std::vector<BaseComponent*>{sprite, animator, controller, physics})
            player->AddComponent(component);
        if (withSound)
            player->AddComponent(new AudioEmitter());

        // The walk dust is a child object whose emitter starts stopped. The controller's walking
        // flag is then the only thing that can have set running in the tests.
        Object* dust = new Object("PlayerWalkParticles");
        dust->AddComponent(new Transform());
        particles = new ParticleEmitter();
        particles->running = false;
        dust->AddComponent(particles);
        dust->parent = player;
        player->children.push_back(dust);
        manager.AddObject(dust);
        // A zero-length update initialises every object added so far without moving anything.
        manager.Update(0.0f);
    }

    void Step(std::initializer_list<int> keys)
    {
        // Hold copies this frame's keys into the previous ones first. A key therefore counts as
        // newly pressed only in the first Step that lists it.
        Hold(keys);
        manager.Update(frame);
    }

    Object* player = nullptr;
    Sprite* sprite = nullptr;
    SpriteAnimator* animator = nullptr;
    Physics* physics = nullptr;
    PlayerController* controller = nullptr;
    ParticleEmitter* particles = nullptr;
};

TEST_F(PlayerControllerTest, OfTwoOppositeKeysTheOnePressedLastWins)
{
    MakePlayer();
    struct Frame
    {
        std::initializer_list<int> keys;
        Vec2 direction;
    };
    // One sequence: each row is a frame's held keys and the direction after it.
    const Frame frames[] = {
        {{'D'}, {1, 0}},
        {{'D', 'A'}, {-1, 0}},      // LEFT pressed while RIGHT is held
        {{'D', 'A'}, {-1, 0}},      // both held, neither new: keeps left
        {{'D'}, {1, 0}},            // LEFT let go: right again
        {{}, {0, 0}},
        {{'W', 'S'}, {0, -1}},      // both in one frame: down
        {{'W', 'S'}, {0, -1}},
        {{'W'}, {0, 1}},
        {{'W', 'S'}, {0, -1}},      // DOWN newly pressed under UP
        {{'W', 'D'}, {1, 1}},       // diagonal
        {{}, {0, 0}},
    };
    // The rows are one sequence, so each row depends on the key state the row before left behind.
    int row = 0;
    for (const Frame& f : frames)
    {
        // Of an opposite pair, the key newly down this frame wins. When both go down together,
        // DOWN beats UP. A diagonal gives (1, 1) unnormalised, with y up.
        Step(f.keys);
        EXPECT_EQ(controller->direction.x, f.direction.x) << "frame " << row;
        EXPECT_EQ(controller->direction.y, f.direction.y) << "frame " << row;
        ++row;
    }
}

TEST_F(PlayerControllerTest, WalkingPicksTheDirectionsFramesAndStopsOnItsIdleFrame)
{
    MakePlayer();
    struct Case
    {
        std::initializer_list<int> keys;
        Vec2 range;
        Vec2 idleAfter;
    };
    // For a diagonal, the side walk range wins over the vertical one. W+D shows RIGHT's 8..11 and
    // S+A shows LEFT's 4..7.
    const Case cases[] = {
        {{'S'}, {0, 3}, {0, 0}},
        {{'A'}, {4, 7}, {4, 4}},
        {{'D'}, {8, 11}, {8, 8}},
        {{'W'}, {12, 15}, {12, 12}},
        {{'W', 'D'}, {8, 11}, {8, 8}}, // a diagonal shows the side walk
        {{'S', 'A'}, {4, 7}, {4, 4}},
    };
    for (const Case& c : cases)
    {
        // An empty frame first releases the last case's keys, so this case's keys are new presses.
        Step({});
        Step(c.keys);
        EXPECT_EQ(animator->frameRange.x, c.range.x);
        EXPECT_EQ(animator->frameRange.y, c.range.y);
        EXPECT_GE(animator->currentFrame, static_cast<int>(c.range.x)) << "a frame outside restarts the range";
        EXPECT_LE(animator->currentFrame, static_cast<int>(c.range.y));
        // With no key held, the range collapses to the idle frame of the last direction walked,
        // e.g. 0..0 after DOWN.
        Step({});
        EXPECT_EQ(animator->frameRange.x, c.idleAfter.x);
        EXPECT_EQ(animator->frameRange.y, c.idleAfter.y);
        EXPECT_EQ(animator->currentFrame, static_cast<int>(c.idleAfter.x));
    }

    // A frame already inside the new range is kept: turning does not restart the step cycle.
    Step({'D'});
    // Frame 10 lies inside RIGHT's 8..11, so the next walking frame keeps it instead of restarting
    // at 8.
    animator->currentFrame = 10;
    Step({'D'});
    EXPECT_EQ(animator->currentFrame, 10);
}

TEST_F(PlayerControllerTest, VelocityAcceleratesAlongTheInputLosesFrictionAndKeepsToTheLimit)
{
    MakePlayer();
    struct Case
    {
        const char* what;
        float acceleration, friction, maxVelocity;
        Vec2 before;
        std::initializer_list<int> keys;
        float dt;
        Vec2 after;
    };
    const float diagonal = std::sqrt(0.5f);
    // Acceleration is applied before friction, and friction scales by 1 - friction * dt clamped at
    // zero. At 144 frames a second: 1 + 48/144 = 1.3333, times 1 - 10/144 gives 1.2407407. The
    // length limit is applied last: (3, 4) has length 5, so a limit of 2.5 halves it to (1.5, 2).
    const Case cases[] = {
        {"no acceleration or friction", 0, 0, 4, {1, 2}, {'D'}, 0.5f, {1, 2}},
        {"along an axis", 10, 0, 100, {0, 0}, {'D'}, 0.5f, {5, 0}},
        {"friction removes its share of a frame", 0, 30, 100, {4, -2}, {}, frame, {2, -1}},
        {"dt * friction of 1 stops", 600, 60, 100, {3, 3}, {'D'}, frame, {0, 0}},
        {"friction past a whole frame stops, never reverses", 0, 100, 100, {3, -2}, {}, frame, {0, 0}},
        {"a slow frame with strong friction stops, never reverses", 0, 100, 100, {3, -2}, {}, 0.25f, {0, 0}},
        {"above 60 frames a second a frame is one step", 48, 10, 4, {1, 0}, {'D'}, 1.0f / 144, {1.2407407f, 0}},
        {"exactly the limit stays", 0, 0, 5, {3, 4}, {}, 0.1f, {3, 4}},
        {"past the limit is scaled back", 0, 0, 2.5f, {3, 4}, {}, 0.1f, {1.5f, 2}},
        {"the diagonal obeys the same limit", 100, 0, 4, {0, 0}, {'W', 'D'}, 1.0f, {4 * diagonal, 4 * diagonal}},
        {"the diagonal is normalised", 1, 0, 100, {0, 0}, {'S', 'A'}, 1.0f, {-diagonal, -diagonal}},
    };
    for (const Case& c : cases)
    {
        controller->acceleration = c.acceleration;
        controller->friction = c.friction;
        controller->maxVelocity = c.maxVelocity;
        physics->velocity = c.before;
        Hold(c.keys);
        // The controller is updated alone. The manager and Physics never run, so only the
        // controller's velocity arithmetic is checked and the object does not move.
        controller->Update(c.dt);
        EXPECT_NEAR(physics->velocity.x, c.after.x, 1e-5f) << c.what;
        EXPECT_NEAR(physics->velocity.y, c.after.y, 1e-5f) << c.what;
        // The keys and direction are cleared, because direction remembers the last pressed key and
        // would carry into the next case.
        Hold({});
        controller->direction = Vec2{};
    }
}

// Holding a direction for four seconds covers the same ground whatever the frame rate.
TEST_F(PlayerControllerTest, WalkingCoversTheSameGroundAtAnyFrameRate)
{
    MakePlayer();
    Transform& transform = *player->GetComponent<Transform>();
    auto walk = [&](int framesPerSecond) {
        // Position and velocity are reset, then an empty Step releases any key still held from the
        // previous run.
        transform.translation = Vec2{};
        physics->velocity = Vec2{};
        Step({});
        const float startX = transform.translation.x;
        for (int i = 0; i < 4 * framesPerSecond; ++i)
        {
            Hold({'D'});
            manager.Update(1.0f / static_cast<float>(framesPerSecond));
        }
        // Average speed over the four seconds, in units per second.
        return (transform.translation.x - startX) / 4.0f;
    };
    const float atSixty = walk(60);
    ASSERT_GT(atSixty, 3.5f) << "near the top speed of 4";
    for (int framesPerSecond : {5, 10, 30, 60})
        EXPECT_NEAR(walk(framesPerSecond), atSixty, atSixty / 10) << framesPerSecond << " frames a second";
}

TEST_F(PlayerControllerTest, DrawPriorityFollowsTheHeightOnScreen)
{
    MakePlayer();
    controller->drawPriorityOffset = 0.25f;
    Hold({'S'});
    // Only the controller runs, so the transform still holds (2, -3) and the priority is 0.25 + 3
    // = 3.25. The lower the object stands, the larger the priority.
    controller->Update(frame);
    Transform* transform = player->GetComponent<Transform>();
    EXPECT_FLOAT_EQ(player->drawPriority, 0.25f - transform->GetWorldTranslation(false, false).y);
}

// With no sound engine running, the emitter says in the log which of its two calls it was given.
int Count(const std::string& text, const std::string& piece)
{
    // The search resumes one character after each match, so overlapping matches are counted too.
    int count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

TEST_F(PlayerControllerTest, WalkingRunsTheSoundAndDustAndACutsceneStopsThemAtOnce)
{
    // The capture collects warnings from here on, which include the sound emitter's reports.
    Testing::LogCapture log(TraceWarning);
    MakePlayer(true);
    Step({'D'});
    EXPECT_TRUE(controller->walking);
    EXPECT_TRUE(particles->running);
    // Adding a second key keeps the walk going, so no second start is logged here.
    Step({'D', 'W'});
    // Releasing every key ends the walk and stops the dust. This is the first of the two logged
    // pause attempts.
    Step({});
    EXPECT_FALSE(controller->walking);
    EXPECT_FALSE(particles->running);
    Step({});

    // A second walk starts the sound again, giving the second "unable" line.
    Step({'D'});
    // Three live particles are faked so that the cutscene's clearing of the emitter can be
    // observed.
    particles->particles.assign(3, ParticleEmitter::Particle{});
    for (ParticleEmitter::Particle& particle : particles->particles)
        particle.dead = false;
    particles->aliveCount = 3;
    Send("CutsceneStart");
    EXPECT_FALSE(controller->walking);
    EXPECT_FALSE(particles->running);
    EXPECT_EQ(particles->aliveCount, 0);
    for (const ParticleEmitter::Particle& particle : particles->particles)
        EXPECT_TRUE(particle.dead);
    // The walk was to the right, so the idle range starts at 8.
    EXPECT_EQ(animator->frameRange.x, 8.0f) << "the idle frame of the last direction";
    EXPECT_FALSE(controller->paused) << "a cutscene alone does not stop the player";

    // The player is destroyed and the manager updated before the log is read.
    player->Destroy();
    manager.Update(0.0f);
    const std::string text = log.Text();
    EXPECT_EQ(Count(text, "Play: Audio event {Walk} unable"), 2) << "the sound starts once a walk";
    // Stopping the walk sound goes through the emitter's pause: once at the release in the first
    // walk, once at the cutscene.
    EXPECT_EQ(Count(text, "Play: Audio event {Walk} cannot be paused"), 2) << "a stop, then the cutscene";
}

TEST_F(PlayerControllerTest, PauseFreezesOnTheRangesFirstFrameUntilUnpause)
{
    Testing::LogCapture log(TraceWarning);
    MakePlayer(true);
    Step({'D'});
    Step({'D'});
    // A mid-cycle frame, so the freeze visibly resets it to the first frame of the range.
    animator->currentFrame = 10;
    ASSERT_GT(physics->velocity.x, 0.0f);

    Send("Pause");
    EXPECT_TRUE(controller->paused);
    // Pause zeroes the velocity at once. The animator and the sprite both jump to the range's
    // first frame, 8, as a one-frame range.
    EXPECT_EQ(physics->velocity.x, 0.0f);
    EXPECT_EQ(animator->frameRange.x, 8.0f);
    EXPECT_EQ(animator->frameRange.y, 8.0f);
    EXPECT_EQ(animator->currentFrame, 8);
    EXPECT_EQ(sprite->frameIndex, 8);
    EXPECT_TRUE(controller->walking) << "the walk sound is left playing";

    const Vec2 at = player->GetComponent<Transform>()->translation;
    // UP is held while paused. Neither the position nor the frozen range changes.
    Step({'W'});
    EXPECT_EQ(player->GetComponent<Transform>()->translation.y, at.y) << "no movement while paused";
    EXPECT_EQ(animator->frameRange.y, 8.0f);

    Send("Unpause");
    // After the unpause, the next update reads the keys and rebuilds the walk range and velocity.
    Step({'D'});
    EXPECT_EQ(animator->frameRange.y, 11.0f) << "the walk comes back on the next update";
    EXPECT_GT(physics->velocity.x, 0.0f);

    // A disabled controller still hears the cue but leaves the object alone.
    controller->enabled = false;
    // The paused flag is set even when the controller is disabled, but the velocity keeps its
    // walking value.
    Send("Pause");
    EXPECT_TRUE(controller->paused);
    EXPECT_GT(physics->velocity.x, 0.0f);

    player->Destroy();
    manager.Update(0.0f);
    // No pause attempt reaches the emitter in this test, because pausing leaves the walk sound
    // alone.
    EXPECT_EQ(Count(log.Text(), "{Walk} cannot be paused"), 0) << "pausing leaves the walk sound playing";
}

TEST_F(PlayerControllerTest, StartsAtTheSavedPositionUnlessNoneWasSaved)
{
    // The SaveSystem holds the saved position that the controller reads when it initialises.
    SaveSystem* saves = engine.AddSystem<SaveSystem>();
    struct Case
    {
        Vec2 saved;
        Vec2 expected;
    };
    const Case cases[] = {
        {{7.5f, -4.0f}, {7.5f, -4.0f}},
        {{0.0f, 0.0f}, {2.0f, -3.0f}}, // (0, 0) means nothing saved: the scene's place stands
        {{3.0f, 0.0f}, {3.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        // The saved position is set before the player is made, because the manager update inside
        // MakePlayer initialises the controller.
        saves->playerPosition = c.saved;
        MakePlayer();
        Transform* transform = player->GetComponent<Transform>();
        EXPECT_EQ(transform->translation.x, c.expected.x);
        EXPECT_EQ(transform->translation.y, c.expected.y);
        // The player is destroyed and the manager updated, so each case starts with a fresh
        // object.
        player->Destroy();
        manager.Update(0.0f);
    }
    // Taken out unsaved: its Exit would write the test's saves.
    engine.systems.erase(std::find(engine.systems.begin(), engine.systems.end(), saves));
    // The system is deleted only after it has been erased from the engine's list, so nothing left
    // in that list points at freed memory.
    delete saves;
}

// A save made after a fall through a wall names a place no player can stand: the scene's place stands.
TEST_F(PlayerControllerTest, ASavedPositionInAWallOrOffTheMapIsNotRestored)
{
    SaveSystem* saves = engine.AddSystem<SaveSystem>();
    // A 5 x 5 map at the origin with unit cells, (c, r) centred at (c, -r); one wall at (2, 1).
    auto addLayers = [this] {
        Object* walls = Place("TilemapCollider-Walls", Vec2{});
        TilemapCollider* grid = new TilemapCollider();
        // Cells are stored row by row, so index 1 * 5 + 2 = 7 is column 2, row 1: the single wall.
        grid->width = grid->height = 5;
        grid->cells.assign(25, 0);
        grid->cells[1 * 5 + 2] = 1;
        walls->AddComponent(grid);
        Object* ground = Place("TilemapRender-Ground", Vec2{});
        TilemapRenderer* tiles = new TilemapRenderer();
        // The ground layer covers the same 5 x 5 cells.
        tiles->width = tiles->height = 5;
        tiles->tiles.assign(25, 1);
        ground->AddComponent(tiles);
    };
    struct Case
    {
        Vec2 saved;
        bool restored;
        const char* logged; // null: nothing logged
    };
    // The player's box is 0.5 x 0.3, as the game's; the wall spans x 1.5 to 2.5 and y -1.5 to -0.5.
    const Case cases[] = {
        {{2.0f, -1.0f}, false, "The saved position (2, -1) puts the player in or against a wall"},
        {{2.4f, -0.6f}, false, "The saved position (2.4, -0.6) puts the player in or against a wall"},
        {{1.3f, -1.0f}, false, "The saved position (1.3, -1) puts the player in or against a wall"},
        {{1.25f, -1.0f}, false, "The saved position (1.25, -1) puts the player in or against a wall"},
        {{2.0f, -0.4f}, false, "The saved position (2, -0.4) puts the player in or against a wall"},
        {{20.0f, -37.0f}, false, "The saved position (20, -37) lies outside the map"},
        {{1.0f, -1.0f}, true, nullptr},
        {{1.2f, -1.0f}, true, nullptr},
        {{2.0f, -0.3f}, true, nullptr},
        {{4.4f, -4.4f}, true, nullptr}, // the box reaches past the map's edge: nothing solid there
    };
    // The box's half size is (0.25, 0.15). At (1.25, -1) its right edge is 1.5, touching the wall,
    // and it is rejected. At (1.2, -1) its right edge is 1.45 and it is kept. At (2, -0.3) the top
    // of the wall at -0.5 is just clear of the box's bottom at -0.45. At (4.4, -4.4) the box
    // reaches 4.65, past the map's edge at 4.5. Every case runs with the layers added both before
    // and after the player.
    for (bool layersFirst : {true, false})
        for (const Case& c : cases)
        {
            saves->playerPosition = c.saved;
            Testing::LogCapture log(TraceWarning);
            if (layersFirst)
                addLayers();
            // The player here has only a box and a controller, with its scene place at (3, -3).
            Object* placed = Place("Player", Vec2{3.0f, -3.0f});
            RectangleCollider* box = new RectangleCollider();
            box->scaleOffset = Vec2{0.5f, 0.3f};
            placed->AddComponent(box);
            placed->AddComponent(new PlayerController());
            if (!layersFirst)
                addLayers(); // the player starts before the layers do
            manager.Update(0.0f);
            const Vec2 at = placed->GetComponent<Transform>()->translation;
            const Vec2 expected = c.restored ? c.saved : Vec2{3.0f, -3.0f};
            EXPECT_EQ(at.x, expected.x) << c.saved.x << ", " << c.saved.y;
            EXPECT_EQ(at.y, expected.y) << c.saved.x << ", " << c.saved.y;
            const std::string text = log.Text();
            // When nothing should be logged, no line tagged "[PlayerController]" may appear at
            // all.
            const std::string wanted = c.logged ? c.logged : "[PlayerController]";
            EXPECT_EQ(text.find(wanted) != std::string::npos, c.logged != nullptr) << text;
            // Exit empties the manager, so the layers do not pile up across cases.
            manager.Exit();
        }
    engine.systems.erase(std::find(engine.systems.begin(), engine.systems.end(), saves));
    delete saves;
}

TEST_F(PlayerControllerTest, CloneStartsStandingStillButKeepsTheRest)
{
    MakePlayer();
    Step({'W', 'D'});
    ASSERT_TRUE(controller->walking);
    // Clone returns a BaseComponent pointer. The unique_ptr owns the copy.
    std::unique_ptr<PlayerController> copy(static_cast<PlayerController*>(controller->Clone()));
    // The walking flag and the configured ranges carry over, while the current direction and idle
    // range start empty and the copy gets its own id.
    EXPECT_TRUE(copy->walking);
    EXPECT_EQ(copy->direction.x, 0.0f);
    EXPECT_EQ(copy->direction.y, 0.0f);
    EXPECT_EQ(copy->idleRange.x, 0.0f);
    EXPECT_EQ(copy->rightIdleRange.x, 8.0f);
    EXPECT_EQ(copy->maxVelocity, 4.0f);
    EXPECT_NE(copy->id, controller->id);
}

TEST_F(PlayerControllerTest, KeysReadAndWrittenInOrderMissingOnesKeepTheirValue)
{
    PlayerController controller;
    controller.friction = 3.0f;
    Stream in;
    *in.Json() = nlohmann::json::parse(R"({"Max Velocity": 4, "Acceleration": 48,
        "Left Animation Range": [4, 7], "Down Idle Animation Range": {"x": 1, "y": 2},
        "Draw Priority Offset": 0.5})");
    // Friction is absent from the JSON and keeps its 3. A range may be given as an array or as an
    // object with x and y.
    controller.Read(in);
    EXPECT_EQ(controller.maxVelocity, 4.0f);
    EXPECT_EQ(controller.friction, 3.0f);
    EXPECT_EQ(controller.leftRange.y, 7.0f);
    EXPECT_EQ(controller.downIdleRange.y, 2.0f);
    EXPECT_EQ(controller.drawPriorityOffset, 0.5f);

    Stream out;
    controller.Write(out);
    const nlohmann::json& written = *out.Json();
    // Twelve keys: max velocity, acceleration, friction, eight ranges and the draw priority
    // offset. Ranges are written back as arrays of floats.
    EXPECT_EQ(written.size(), 12u);
    EXPECT_EQ(written["Left Animation Range"], nlohmann::json::parse("[4.0, 7.0]"));
    EXPECT_EQ(written["Down Idle Animation Range"], nlohmann::json::parse("[1.0, 2.0]"));
    EXPECT_EQ(written["Friction"], 3.0);
}
}
