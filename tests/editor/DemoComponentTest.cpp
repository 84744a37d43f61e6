// The demo components as archetypes use them: moving on a circle, swinging a scale, steering the camera
// from the keyboard, playing a sound on M and recolouring on contact.
#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "editor/DemoAudio.h"
#include "editor/DemoCamera.h"
#include "editor/DemoCollision.h"
#include "editor/DemoMovement.h"
#include "editor/DemoScale.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/RectangleCollider.h"
#include "engine/Transform.h"
#include "engine/audio/AudioEmitter.h"
#include "engine/graphics/Sprite.h"
#include "gameplay/ComponentRegistry.h"
#include "tests/editor/EditorWorld.h"
#include "tests/gameplay/BehaviorWorld.h"

using namespace R37;
using Testing::ReadJson;
using Testing::WriteJson;

namespace
{
// Builds objects in the editor world's current scene and drives them with Frame, which takes the
// keys held and the elapsed time.
class DemoComponents : public Testing::EditorWorld
{
protected:
    // The Transform is always added first, so the given components find it when they run.
    Object* Place(const std::string& objectName, Vec2 at, std::vector<BaseComponent*> components)
    {
        Object* object = new Object(objectName);
        Transform* transform = new Transform();
        transform->translation = at;
        object->AddComponent(transform);
        for (BaseComponent* component : components)
            object->AddComponent(component);
        Current()->manager.AddObject(object);
        return object;
    }
    Transform* TransformOf(Object* object) { return object->GetComponent<Transform>(); }
};

TEST_F(DemoComponents, AreTheFirstFivePrototypesOfTheRegistry)
{
    const size_t before = factory->prototypes.size();
    // Registration appends, so the five demo prototypes sit right after the earlier count, in this
    // order, with more after them.
    RegisterComponents();
    const char* names[] = {"DemoMovement", "DemoScale", "DemoCamera", "DemoAudio", "DemoCollision"};
    ASSERT_GT(factory->prototypes.size(), before + 5);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(factory->prototypes[before + i]->name, names[i]);
}

TEST_F(DemoComponents, MovementCirclesCounterClockwiseFromTheRightOfItsStart)
{
    struct Case
    {
        float speed, radius, seconds;
        Vec2 expected; // offset from the start
    };
    // The expected offsets fit radius times (cos a, sin a) with a = speed × seconds. A quarter
    // turn in one second gives (0, 2), minus that gives (0, -2), and zero speed gives (radius, 0).
    const float quarter = static_cast<float>(M_PI / 2);
    const Case cases[] = {
        {1.0f, 2.0f, 0.0f, {2, 0}},
        {quarter, 2.0f, 1.0f, {0, 2}},    // a quarter turn: above the centre
        {-quarter, 2.0f, 1.0f, {0, -2}},  // negative speed runs clockwise
        {0.0f, 3.0f, 5.0f, {3, 0}},       // no speed: parked at the start angle
    };
    for (const Case& c : cases)
    {
        DemoMovement* movement = new DemoMovement();
        // std::to_string writes six decimals, so the quarter becomes 1.570796. On a radius of 2
        // the error stays far inside 1e-4.
        ReadJson(*movement, "{\"Speed\": " + std::to_string(c.speed) + ", \"Radius\": " + std::to_string(c.radius) + "}");
        Object* object = Place("Mover", Vec2{5.0f, -1.0f}, {movement});
        // A zero-time frame first puts the object in the scene; the measured step is the direct
        // Update that follows.
        Frame({}, 0.0f);
        movement->Update(c.seconds);
        const Vec2 at = TransformOf(object)->translation;
        EXPECT_NEAR(at.x, 5.0f + c.expected.x, 1e-4f) << c.speed << " " << c.seconds;
        EXPECT_NEAR(at.y, -1.0f + c.expected.y, 1e-4f) << c.speed << " " << c.seconds;
        EXPECT_EQ(WriteJson(*movement)["Radius"], c.radius);
        // Each case's object is destroyed, so the next case's mover stands alone.
        object->Destroy();
    }
}

TEST_F(DemoComponents, ScaleSwingsBetweenItsBoundsGivenInEitherOrder)
{
    for (const char* bounds : {"[1, 2]", "[2, 1]"})
    {
        DemoScale* scale = new DemoScale();
        ReadJson(*scale, std::string("{\"Speed\": 2, \"Bounds\": ") + bounds + "}");
        EXPECT_EQ(scale->currentSpeed, 2.0f);
        Object* object = Place("Pulse", Vec2{}, {scale});
        // Y starts 0.25 above X, and both axes must change by the same amount at every step.
        TransformOf(object)->scale = Vec2{0.5f, 0.75f};
        Frame({}, 0.0f);

        float lowest = 10.0f, highest = 0.0f;
        bool shrank = false;
        // 200 steps of 0.05 s at speed 2 move the scale by 0.1 per step, which is the overshoot
        // allowed. The first 21 steps are left out while the scale climbs from 0.5 into the
        // bounds.
        for (int i = 0; i < 200; ++i)
        {
            const float before = TransformOf(object)->scale.x;
            scale->Update(0.05f);
            const Vec2 now = TransformOf(object)->scale;
            EXPECT_NEAR(now.y - now.x, 0.25f, 1e-4f) << "both axes move together";
            shrank = shrank || now.x < before;
            if (i > 20)
            {
                lowest = std::min(lowest, now.x);
                highest = std::max(highest, now.x);
            }
        }
        EXPECT_TRUE(shrank) << bounds;
        EXPECT_NEAR(highest, 2.0f, 0.1f + 1e-4f) << "overshoots by at most one step";
        EXPECT_NEAR(lowest, 1.0f, 0.1f + 1e-4f);
        object->Destroy();
    }
}

TEST_F(DemoComponents, CameraFollowsTheKeysOncePerComponent)
{
    DemoCamera* first = new DemoCamera();
    DemoCamera* second = new DemoCamera();
    Place("Camera", Vec2{}, {first, second});
    Frame({}, 0.0f);
    Camera& camera = graphics->camera;

    // D and W for 0.5 s reach 10 on each axis with two components, so each component moves at 10
    // units per second.
    Frame({'D', 'W'}, 0.5f);
    EXPECT_FLOAT_EQ(camera.position.x, 10.0f) << "two components, twice the speed";
    EXPECT_FLOAT_EQ(camera.position.y, 10.0f);
    Frame({'Q'}, 0.5f);
    EXPECT_FLOAT_EQ(camera.rotation, 90.0f);
    // X for 1 s with two components, then Z for 0.5 s, brings the zoom back to 0. Each key changes
    // the zoom by one unit per second per component.
    Frame({'X'}, 1.0f);
    EXPECT_FLOAT_EQ(camera.zoom, -1.0f) << "zoom runs past zero";
    Frame({'A', 'S', 'E', 'Z'}, 0.5f);
    EXPECT_FLOAT_EQ(camera.position.x, 0.0f);
    EXPECT_FLOAT_EQ(camera.rotation, 0.0f);
    EXPECT_FLOAT_EQ(camera.zoom, 0.0f);
}

TEST_F(DemoComponents, AudioPlaysOnMAndSaysWhenTheEmitterIsMissing)
{
    DemoAudio* unknown = new DemoAudio();
    // With the asset list sealed the unknown sound is not found, so it stays null and is written
    // as "NULL". The quiet capture holds the error this logs.
    audioAssetsSealed = true;
    {
        Testing::LogCapture quiet(TraceError);
        ReadJson(*unknown, R"({"Sound": "Nowhere"})");
    }
    EXPECT_EQ(unknown->sound, nullptr);
    EXPECT_EQ(WriteJson(*unknown)["Sound"], "NULL");
    audioAssetsSealed = false;

    DemoAudio* audio = new DemoAudio();
    ReadJson(*audio, R"({"Sound": "Demo"})");
    ASSERT_NE(audio->sound, nullptr);
    EXPECT_EQ(WriteJson(*audio)["Sound"], "Demo");
    Object* object = Place("Speaker", Vec2{}, {audio, unknown});
    Frame({}, 0.0f);

    Testing::LogCapture log(TraceError);
    // M is held on the first two frames, released, then pressed again. That gives two presses, and
    // only the component with a sound logs, because the Speaker has no emitter.
    Frame({'M'});
    Frame({'M'});
    Frame({});
    Frame({'M'});
    const std::string text = log.Text();
    const std::string line =
        "[On Event Play Sound] Emitter for {Speaker " + std::to_string(object->id) + "} does not exist.\n";
    size_t count = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++count;
    EXPECT_EQ(count, 2u) << "once per press, and only for the component with a sound";
}

TEST_F(DemoComponents, CollisionRecoloursWhileTouchingAndKeepsTheColourAfterTwoContacts)
{
    Sprite* sprite = new Sprite();
    sprite->color = Color{0.0f, 0.0f, 1.0f, 1.0f};
    DemoCollision* collision = new DemoCollision();
    ReadJson(*collision, R"({"Colliding Color": [0, 1, 0, 1]})");
    // The block's sprite starts blue, and the colliding colour is green.
    Place("Block", Vec2{}, {sprite, new RectangleCollider(), collision});
    // Boxes meet only when one of them can move.
    Object* left = Place("Left", Vec2{5.0f, 0.0f}, {new Physics(), new RectangleCollider()});
    Object* right = Place("Right", Vec2{-5.0f, 0.0f}, {new Physics(), new RectangleCollider()});
    left->GetComponent<BaseCollider>()->isTrigger = right->GetComponent<BaseCollider>()->isTrigger = true;
    Frame({}, 0.0f);
    EXPECT_EQ(sprite->color.b, 1.0f);

    TransformOf(left)->translation = Vec2{0.5f, 0.0f};
    Frame({}, 0.0f);
    EXPECT_EQ(sprite->color.g, 1.0f) << "touching";
    TransformOf(left)->translation = Vec2{5.0f, 0.0f};
    Frame({}, 0.0f);
    EXPECT_EQ(sprite->color.b, 1.0f) << "given back";

    // Left touches the block, then right touches as well, then both leave. Green must stay and
    // blue must be 0.
    TransformOf(left)->translation = Vec2{0.5f, 0.0f};
    Frame({}, 0.0f);
    TransformOf(right)->translation = Vec2{-0.5f, 0.0f};
    Frame({}, 0.0f);
    TransformOf(left)->translation = Vec2{5.0f, 0.0f};
    TransformOf(right)->translation = Vec2{-5.0f, 0.0f};
    Frame({}, 0.0f);
    EXPECT_EQ(sprite->color.g, 1.0f) << "the second contact saved the colliding colour";
    EXPECT_EQ(sprite->color.b, 0.0f);
}
}
