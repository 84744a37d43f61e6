/*
 * Checks the Physics component: one Update step applied to the Transform on the same object, the
 * debug line it draws and its behaviour with no Transform, and reading, writing and cloning its
 * values. Each case builds an object with a Transform and a Physics and calls Initialize before
 * setting values and stepping.
 */
#include <algorithm>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Stream.h"
#include "engine/Transform.h"
#include "engine/graphics/GraphicsSystem.h"
#include "tests/support/TempFolder.h"

using namespace R37;
using R37::Testing::TempFolder;

TEST(PhysicsTest, StepsTheLocalTranslationAndRotation)
{
    struct Case
    {
        Vec2 velocity, acceleration;
        float rotation, spin, dt;
        Vec2 newVelocity, translation; // from (5, 5)
        float newRotation;
    };
    // In the first case the velocity becomes 1 + 2·0.5 = 2, and x moves by 2·0.5 to 6, not 5.5. In
    // the second, 350 + 20 = 370 wraps to 10. In the third, −350 − 20 = −370 wraps to −10 and
    // stays negative.
    const Case cases[] = {
        {{1, 0}, {2, 0}, 0, 0, 0.5f, {2, 0}, {6, 5}, 0},           // semi-implicit: the new velocity moves it
        {{0, -2}, {0, 0}, 350, 20, 1, {0, -2}, {5, 3}, 10},         // wraps past 360
        {{0, 0}, {0, 0}, -350, -20, 1, {0, 0}, {5, 5}, -10},        // a negative spin stays in (-360, 0]
        {{3, 3}, {1, 1}, 10, 5, 0, {3, 3}, {5, 5}, 10},             // dt 0 moves nothing
    };
    for (const Case& c : cases)
    {
        Object object("Mover");
        Transform* transform = new Transform();
        Physics* physics = new Physics();
        object.AddComponent(transform);
        object.AddComponent(physics);
        object.Initialize();
        transform->translation = {5, 5};
        transform->rotation = c.rotation;
        physics->velocity = c.velocity;
        physics->acceleration = c.acceleration;
        physics->rotationalVelocity = c.spin;
        // The matrix is computed before the step, so the isDirty check afterwards depends on what
        // Update itself marks.
        transform->GetMatrix();

        physics->Update(c.dt);
        EXPECT_FLOAT_EQ(physics->velocity.x, c.newVelocity.x);
        EXPECT_FLOAT_EQ(physics->velocity.y, c.newVelocity.y);
        EXPECT_FLOAT_EQ(transform->translation.x, c.translation.x);
        EXPECT_FLOAT_EQ(transform->translation.y, c.translation.y);
        EXPECT_NEAR(transform->rotation, c.newRotation, 1e-4f);
        // previousTranslation holds the translation from before the step.
        EXPECT_FLOAT_EQ(physics->previousTranslation.x, 5);
        EXPECT_TRUE(transform->isDirty);
    }
}

TEST(PhysicsTest, WithoutTransformNothingHappens)
{
    EngineCore& engine = EngineCore::GetInstance();
    GraphicsSystem* graphics = engine.AddSystem(new GraphicsSystem());
    // Recording lets the test inspect the draws that Render issues.
    graphics->d3d.recordDraws = true;
    Object object("Ghost");
    Physics* physics = new Physics();
    object.AddComponent(physics);
    object.Initialize();
    physics->velocity = {1, 1};
    // ToggleDebugDraw flips one static flag shared by every Physics, so each toggle on is paired
    // with a toggle off, leaving the flag as it was.
    Physics::ToggleDebugDraw();
    object.Update(1.0f);
    object.Render();
    Physics::ToggleDebugDraw();
    EXPECT_EQ(physics->transform, nullptr);
    EXPECT_TRUE(graphics->d3d.recordedDraws.empty());

    // With a transform: one red line from the world translation along the velocity.
    Transform* transform = new Transform();
    transform->translation = {2, 3};
    object.AddComponent(transform);
    // Initialize is called again so the Physics picks up the Transform added after its first
    // Initialize.
    object.Initialize();
    physics->velocity = {4, 0};
    object.Render();
    EXPECT_TRUE(graphics->d3d.recordedDraws.empty()) << "the flag is off again after two toggles";
    Physics::ToggleDebugDraw();
    object.Render();
    Physics::ToggleDebugDraw();
    ASSERT_EQ(graphics->d3d.recordedDraws.size(), 1u);
    // The line has a red tint, starts at the translation (2, 3) held in the matrix's last column,
    // and is stretched along x to the length 4 of the velocity (4, 0).
    const cbPerObject& line = graphics->d3d.recordedDraws[0].constants;
    EXPECT_FLOAT_EQ(line.tintColor.r, 1);
    EXPECT_FLOAT_EQ(line.transform.m[0][3], 2);
    EXPECT_FLOAT_EQ(line.transform.m[1][3], 3);
    EXPECT_FLOAT_EQ(line.transform.m[0][0], 4) << "the unit line stretched to the velocity's length";
    // The engine is a singleton that outlives this test, so the system is removed from it before
    // being deleted.
    engine.systems.erase(std::remove(engine.systems.begin(), engine.systems.end(), graphics), engine.systems.end());
    delete graphics;
}

TEST(PhysicsTest, ReadWriteAndClone)
{
    TempFolder folder;
    // Velocity is read as an array and Acceleration as an object with only y. The missing x reads
    // as 0, and both are written back as arrays.
    Stream in(folder.Write("p.json", R"({"Velocity": [1, 2], "Acceleration": {"y": 3}, "Rotational Velocity": 4})"));
    Physics physics;
    physics.Read(in);
    Stream out;
    physics.Write(out);
    EXPECT_EQ(*out.Json(), nlohmann::json::parse(
                               R"({"Velocity": [1, 2], "Acceleration": [0, 3], "Rotational Velocity": 4})"));
    // This value is not in the document, yet the clone must keep it, along with the read values,
    // under a new id.
    physics.previousTranslation = {7, 8};
    Physics* clone = static_cast<Physics*>(physics.Clone());
    EXPECT_NE(clone->id, physics.id);
    EXPECT_FLOAT_EQ(clone->velocity.y, 2);
    EXPECT_FLOAT_EQ(clone->previousTranslation.x, 7);
    EXPECT_FLOAT_EQ(clone->rotationalVelocity, 4);
    delete clone;
}
