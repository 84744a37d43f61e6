/*
 * Tests circle and rectangle colliders: what they cache on Initialize, whether pairs overlap asked
 * either way, a randomized check of circles right at touching distance, the push a solid box gives
 * a moving rectangle, JSON reading and writing, and the debug outlines recorded as draws. Body
 * builds an object with a Transform, an optional Physics and one collider, in that order, and
 * initialises it, so each test starts from an object whose collider has already found its
 * siblings. Boxes and circles are built by Box and Circle before being handed to Body.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/CircleCollider.h"
#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/RectangleCollider.h"
#include "engine/Stream.h"
#include "engine/Transform.h"
#include "engine/graphics/GraphicsSystem.h"
#include "tests/support/TempFolder.h"

using namespace R37;
using R37::Testing::TempFolder;

namespace
{
// An initialised object with a transform, an optional Physics and one collider.
struct Body
{
    // Every component is added before Initialize, which is when the collider picks up the
    // transform and physics (checked in the first test).
    Body(Vec2 at, BaseCollider* shape, bool moving = false, Vec2 velocity = {}) : object("Body")
    {
        transform = new Transform();
        transform->translation = at;
        object.AddComponent(transform);
        if (moving)
        {
            physics = new Physics();
            physics->velocity = velocity;
            // The acceleration starts at (5, 5) so the push tests can see which axis it zeroes.
            physics->acceleration = {5, 5};
            object.AddComponent(physics);
        }
        object.AddComponent(shape);
        collider = shape;
        object.Initialize();
    }
    Object object;
    Transform* transform = nullptr;
    Physics* physics = nullptr;
    BaseCollider* collider = nullptr;
};

CircleCollider* Circle(float radius)
{
    CircleCollider* circle = new CircleCollider();
    circle->radius = radius;
    return circle;
}

RectangleCollider* Box(Vec2 size = {1, 1}, bool trigger = false)
{
    RectangleCollider* box = new RectangleCollider();
    // The box's size is scaleOffset times the transform's scale: Box({2, 1}) on a transform scaled
    // (1, 2) outlines 2 by 2.
    box->scaleOffset = size;
    box->isTrigger = trigger;
    return box;
}
}

TEST(ColliderTest, InitializeCachesAndRegisters)
{
    Body body({0, 0}, Box(), true);
    EXPECT_EQ(body.object.collider, body.collider);
    EXPECT_EQ(body.collider->transform, body.transform);
    EXPECT_EQ(body.collider->physics, body.physics);
    std::unique_ptr<BaseComponent> clone(body.collider->Clone());
    // A clone starts without the cached transform and looks it up again on its own owner.
    EXPECT_EQ(static_cast<BaseCollider*>(clone.get())->transform, nullptr) << "a copy finds its own";
}

TEST(ColliderTest, ShapeTests)
{
    struct Case
    {
        const char* what;
        Vec2 at;        // of the second body; the first stands at (0, 0)
        bool aIsBox, bIsBox;
        bool aMoves, bMoves;
        bool contact;
    };
    // Radius-1 circles touch at distance exactly 2, so contact is inclusive; (1.4, 1.4) is about
    // 1.98 apart. A circle and a box never report contact, in either order. Boxes whose corners
    // meet at (1, 1) touch, and boxes overlapping at 0.5 report contact only when at least one of
    // them has Physics.
    const Case cases[] = {
        {"circles touching", {2, 0}, false, false, false, false, true},
        {"circles just apart", {2.0001f, 0}, false, false, false, false, false},
        {"circles diagonal", {1.4f, 1.4f}, false, false, false, false, true},
        {"circle asks box", {0, 0}, false, true, true, true, false},
        {"box asks circle", {0, 0}, true, false, true, true, false},
        {"boxes, edges touching", {1, 1}, true, true, true, true, true},
        {"boxes, just apart", {1.0001f, 0}, true, true, true, true, false},
        {"boxes, only the earlier moves", {0.5f, 0}, true, true, true, false, true},
        {"boxes, only the later moves", {0.5f, 0}, true, true, false, true, true},
        {"boxes, neither moves", {0.5f, 0}, true, true, false, false, false},
    };
    for (const Case& c : cases)
    {
        // The cast gives the two sides of the conditional one pointer type.
        Body a({0, 0}, c.aIsBox ? static_cast<BaseCollider*>(Box()) : Circle(1), c.aMoves);
        Body b(c.at, c.bIsBox ? static_cast<BaseCollider*>(Box()) : Circle(1), c.bMoves);
        EXPECT_EQ(a.collider->IsColliding(b.collider), c.contact) << c.what;
        // Both orders must give the same answer.
        EXPECT_EQ(b.collider->IsColliding(a.collider), c.contact) << c.what << ", asked the other way";
    }
}

// Circles a hair's breadth either side of touching, at every scale and in every direction, get the answer
// of the float distance the shape test is defined by.
TEST(ColliderTest, CirclesAtTheEdgeAnswerAsTheirRoundedDistance)
{
    // A fixed seed makes any failure repeat exactly.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> turn(0.0f, 6.2831853f);
    std::uniform_real_distribution<float> scale(-5.0f, 5.0f);
    std::uniform_real_distribution<float> offset(-9.0f, -2.0f); // from far below a float's precision up
    int inside = 0;
    int outside = 0;
    for (int i = 0; i < 2000; ++i)
    {
        // Radii range from 10^-5 to 10^5.
        const float radius = std::pow(10.0f, scale(random));
        const float sign = i % 2 ? 1.0f : -1.0f;
        // Odd and even steps alternate between just beyond and just within touching: with radius 1
        // and offset -3, the distance is 2.002 or 1.998. Offsets near 10^-9 fall below float
        // precision, so the rounded distance decides.
        const float distance = 2.0f * radius * (1.0f + sign * std::pow(10.0f, offset(random)));
        const float angle = turn(random);
        // The first centre is placed away from the origin at a scale related to the radius, so
        // rounding of the positions themselves also plays a part.
        const Vec2 from{radius * std::pow(10.0f, scale(random) / 2.5f), -radius * std::pow(10.0f, scale(random) / 2.5f)};
        const Vec2 at{from.x + distance * std::cos(angle), from.y + distance * std::sin(angle)};
        Body a(from, Circle(radius));
        Body b(at, Circle(radius));
        // The expectation is computed in float in the same shape: sum of radii at least the centre
        // distance.
        const bool expected = radius + radius >= std::hypot(at.x - from.x, at.y - from.y);
        ASSERT_EQ(a.collider->IsColliding(b.collider), expected) << radius << " " << distance << " " << angle;
        (expected ? inside : outside)++;
    }
    // Both outcomes must occur often, or the edge was not really exercised.
    EXPECT_GT(inside, 100);
    EXPECT_GT(outside, 100);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float radius;
        Vec2 at;
        bool contact;
    } odd[] = {{0.0f, {0, 0}, true}, {-0.0f, {0, 0}, true}, {-1.0f, {0, 0}, false}, {nan, {0, 0}, false},
               {1.0f, {nan, 0}, false}, {1.0e30f, {1.0e30f, 1.0e30f}, true}};
    for (const auto& c : odd)
    {
        Body a({0, 0}, Circle(c.radius));
        Body b(c.at, Circle(c.radius));
        EXPECT_EQ(a.collider->IsColliding(b.collider), c.contact) << c.radius << " " << c.at.x;
    }
}

TEST(ColliderTest, PushOut)
{
    struct Case
    {
        const char* what;
        Vec2 wallSize;
        Vec2 at;         // the mover's translation; the wall stands at (0, 0)
        Vec2 velocity;
        bool wallTrigger, moverTrigger;
        Vec2 expected;   // the mover's translation afterwards
        Vec2 velocityAfter;
        Vec2 accelerationAfter; // from (5, 5)
    };
    // The mover ends with its box 0.051 clear of the wall's edge, pushed along the axis of smaller
    // overlap. From the right, x overlaps by 1 − 0.9 = 0.1 and y by 1 − 0.2 = 0.8, so it moves to
    // 1.051 in x, and x velocity and acceleration become 0. On the long wall, x overlaps by 2.5 −
    // 1.5 = 1.0 and y by 0.1, so the push is upward. A mover standing still, or a trigger on
    // either side, is left as it was.
    const Case cases[] = {
        {"from the right", {1, 1}, {0.9f, 0.2f}, {-1, -1}, false, false, {1.051f, 0.2f}, {0, -1}, {0, 5}},
        {"from the left", {1, 1}, {-0.9f, 0}, {1, 0}, false, false, {-1.051f, 0}, {0, 0}, {0, 5}},
        {"centred: pushed right", {1, 1}, {0, 0}, {0, 1}, false, false, {1.51f, 0}, {0, 1}, {0, 5}},
        {"a long wall hit from above", {4, 1}, {1.5f, 0.9f}, {0, -1}, false, false, {1.5f, 1.051f}, {0, 0}, {5, 0}},
        {"standing still", {1, 1}, {0.9f, 0}, {0, 0}, false, false, {0.9f, 0}, {0, 0}, {5, 5}},
        {"the wall is a trigger", {1, 1}, {0.9f, 0}, {-1, 0}, true, false, {0.9f, 0}, {-1, 0}, {5, 5}},
        {"the mover is a trigger", {1, 1}, {0.9f, 0}, {-1, 0}, false, true, {0.9f, 0}, {-1, 0}, {5, 5}},
    };
    for (const Case& c : cases)
    {
        Body wall({0, 0}, Box(c.wallSize, c.wallTrigger));
        Body mover(c.at, Box({1, 1}, c.moverTrigger), true, c.velocity);
        // The wall's collider acts on the other object passed to it.
        wall.collider->OnCollisionEnter(&mover.object);
        EXPECT_NEAR(mover.transform->translation.x, c.expected.x, 1e-5f) << c.what;
        EXPECT_NEAR(mover.transform->translation.y, c.expected.y, 1e-5f) << c.what;
        EXPECT_FLOAT_EQ(mover.physics->velocity.x, c.velocityAfter.x) << c.what;
        EXPECT_FLOAT_EQ(mover.physics->velocity.y, c.velocityAfter.y) << c.what;
        EXPECT_FLOAT_EQ(mover.physics->acceleration.x, c.accelerationAfter.x) << c.what;
        EXPECT_FLOAT_EQ(mover.physics->acceleration.y, c.accelerationAfter.y) << c.what;
        // Only the other object moves.
        mover.collider->OnCollisionStay(&wall.object);
        EXPECT_FLOAT_EQ(wall.transform->translation.x, 0) << c.what;
    }
}

TEST(ColliderTest, PushNeedsARectangleAndMovesAChildLocally)
{
    // A mover whose collider is a circle has no box to push.
    Body wall({0, 0}, Box());
    // A circle mover is not moved even though it overlaps.
    Body roller({0.5f, 0}, Circle(1), true, {1, 0});
    wall.collider->OnCollisionEnter(&roller.object);
    EXPECT_FLOAT_EQ(roller.transform->translation.x, 0.5f);

    // A child under a parent at (10, 0) scaled by 2 ends where a top-level box would: 11.051.
    Body block({10, 0}, Box());
    Object parent("Parent");
    Transform* parentTransform = new Transform();
    parentTransform->translation = {10, 0};
    parentTransform->scale = {2, 2};
    parent.AddComponent(parentTransform);
    // The child's world x starts at 10 + 2 × 0.45 = 10.9, and its box is 0.5 × 2 = 1 unit wide, as
    // wide as the block's, so it must end 1 + 0.051 from the block's centre.
    Body child({0.45f, 0}, Box({0.5f, 0.5f}), true, {-1, 0});
    child.object.parent = &parent;
    block.collider->OnCollisionEnter(&child.object);
    EXPECT_NEAR(child.transform->GetWorldTranslation(false, false).x, 11.051f, 1e-5f);
    // Moving the child must mark its transform dirty, so its world position is recomputed.
    EXPECT_TRUE(child.transform->isDirty);
    child.object.parent = nullptr;
}

TEST(ColliderTest, ReadWriteAndOutlines)
{
    TempFolder folder;
    // One file serves both colliders; each writes back only the keys of its own kind.
    Stream in(folder.Write("c.json", R"({"Is Trigger": true, "Translation Offset": [1, 2], "Scale Offset": [3, 4],
                                          "Radius": 5})"));
    RectangleCollider box;
    CircleCollider circle;
    box.Read(in);
    circle.Read(in);
    Stream boxOut, circleOut;
    box.Write(boxOut);
    circle.Write(circleOut);
    EXPECT_EQ(*boxOut.Json(), nlohmann::json::parse(
                                  R"({"Is Trigger": true, "Translation Offset": [1, 2], "Scale Offset": [3, 4]})"));
    EXPECT_EQ(*circleOut.Json(), nlohmann::json::parse(R"({"Is Trigger": true, "Radius": 5})"));

    EngineCore& engine = EngineCore::GetInstance();
    GraphicsSystem* graphics = engine.AddSystem(new GraphicsSystem());
    // Recording keeps each draw's constants, so the test can read where the outlines went.
    graphics->d3d.recordDraws = true;
    Body boxBody({10, 20}, Box({2, 1}));
    static_cast<RectangleCollider*>(boxBody.collider)->translationOffset = {1, 0};
    boxBody.transform->scale = {1, 2};
    boxBody.transform->rotation = 45;
    Body circleBody({-3, 0}, Circle(2));
    circleBody.transform->scale = {5, 5};
    // Debug drawing is off for this first Render, which adds no recorded draw, so the outline's
    // lines start at index 0.
    boxBody.object.Render();
    BaseCollider::ToggleDebugDraw();
    boxBody.object.Render();
    circleBody.object.Render();
    // Toggled back because the switch is shared by every collider.
    BaseCollider::ToggleDebugDraw();

    // The box's outline is four unturned lines around (11, 20), 2 by 2; its first corner is (12, 21).
    ASSERT_GE(graphics->d3d.recordedDraws.size(), 5u);
    // The box's centre is 10 + 1 = 11 in x, and its half extents are 1 and 1, so the first
    // corner's translation is (12, 21); the 45-degree rotation does not turn the outline.
    EXPECT_NEAR(graphics->d3d.recordedDraws[0].constants.transform.m[0][3], 12, 1e-5f);
    EXPECT_NEAR(graphics->d3d.recordedDraws[0].constants.transform.m[1][3], 21, 1e-5f);
    // The circle's is one draw, scaled by the radius alone.
    const cbPerObject& ring = graphics->d3d.recordedDraws[4].constants;
    EXPECT_FLOAT_EQ(ring.tintColor.r, 1);
    EXPECT_NEAR(ring.transform.m[0][3], -3, 1e-5f);
    EXPECT_NEAR(ring.transform.m[0][0], 2, 1e-5f);
    // The graphics system is taken out of the engine's list before it is deleted.
    engine.systems.erase(std::remove(engine.systems.begin(), engine.systems.end(), graphics), engine.systems.end());
    delete graphics;
}
