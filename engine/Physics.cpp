/*
 * Moves its object's Transform each frame by velocity, acceleration and spin, and keeps a record
 * of the step for the wall grid. Initialize binds the owner's Transform; without one, Update and
 * Render do nothing. Update stamps the step with the shared frame counter and records the local
 * and world positions before and after it. FollowResponse then shifts the world end, but only
 * while the object still stands where the step left it.
 */
#include "engine/Physics.h"

#include <cmath>

#include <imgui.h>

#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/Stream.h"
#include "engine/Transform.h"
#include "engine/graphics/GraphicsSystem.h"

namespace R37
{
bool Physics::debugDraw = false;
uint64_t Physics::frame = 1;

Physics::Physics() : BaseComponent("Physics") {}

Physics::~Physics() = default;

void Physics::Read(Stream& stream)
{
    stream.Read("Velocity", velocity);
    stream.Read("Acceleration", acceleration);
    stream.Read("Rotational Velocity", rotationalVelocity);
}

void Physics::Write(Stream& stream)
{
    stream.Write("Velocity", velocity);
    stream.Write("Acceleration", acceleration);
    stream.Write("Rotational Velocity", rotationalVelocity);
}

void Physics::Initialize()
{
    Object* object = GetOwner();
    transform = object ? object->GetComponent<Transform>() : nullptr;
}

void Physics::Update(float dt)
{
    if (!transform)
        return;
    previousTranslation = transform->translation;
    // Most movers are top-level objects in world units, whose world translation is their own.
    const bool plain = transform->xAnchor == XAnchorNone && transform->yAnchor == YAnchorNone &&
                       !transform->xScreenBased && !transform->yScreenBased && !transform->GetParentTransform();
    // For plain objects the local translation is the world one, so the world lookup is skipped.
    stepStart = plain ? previousTranslation : transform->GetWorldTranslation(false, false);
    // Velocity changes first and the position uses the new velocity: from rest, with acceleration
    // 10 and dt 0.1, velocity becomes 1 and the object moves 0.1.
    velocity.x += acceleration.x * dt;
    velocity.y += acceleration.y * dt;
    transform->translation.x = previousTranslation.x + velocity.x * dt;
    transform->translation.y = previousTranslation.y + velocity.y * dt;
    steppedTranslation = transform->translation;
    stepEnd = plain ? steppedTranslation : transform->GetWorldTranslation(false, false);
    step = Vec2{stepEnd.x - stepStart.x, stepEnd.y - stepStart.y};
    stepFrame = frame;
    // fmod keeps the sign of the angle: a negative spin stays within (-360, 0].
    transform->rotation = std::fmod(transform->rotation + rotationalVelocity * dt, 360.0f);
    transform->isDirty = true;
}

bool Physics::StandsWhereMoved() const
{
    return transform && transform->translation.x == steppedTranslation.x &&
           transform->translation.y == steppedTranslation.y;
}

void Physics::FollowResponse(Vec2 translationBefore, Vec2 worldBefore)
{
    // A translation other than the stepped one means something placed the object, so the record is
    // left as it was.
    if (!transform || translationBefore.x != steppedTranslation.x || translationBefore.y != steppedTranslation.y)
        return;
    steppedTranslation = transform->translation;
    const Vec2 world = transform->GetWorldTranslation(false, false);
    // Only the end moves, by the response's world shift; stepStart and step keep the step itself.
    stepEnd = Vec2{stepEnd.x + (world.x - worldBefore.x), stepEnd.y + (world.y - worldBefore.y)};
}

void Physics::Render()
{
    if (!debugDraw || !transform)
        return;
    GraphicsSystem* graphics = GraphicsSystem::ForDebugDrawing();
    if (!graphics)
        return;
    Vec2 from = transform->GetWorldTranslation(false, false);
    // The line shows one second of travel at the current velocity.
    graphics->DrawLine(from, Vec2{from.x + velocity.x, from.y + velocity.y});
}

void Physics::DrawImGui()
{
    ImGui::InputFloat2("Velocity", &velocity.x, "%.3f");
    ImGui::InputFloat2("Acceleration", &acceleration.x, "%.3f");
    ImGui::InputFloat("Rotational Velocity", &rotationalVelocity, 0.0f, 0.0f, "%.3f");
}
}
