/*
 * Runs the squirrel between rest and motion: a finished wait picks a target and starts walking,
 * and an arrival either chains on to another target or snaps onto it and rests a random time.
 */
#include "gameplay/SquirrelBehavior.h"

#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/RandomNumberSystem.h"
#include "engine/Stream.h"
#include "engine/Transform.h"
#include "engine/graphics/Sprite.h"

namespace R37
{
namespace
{
constexpr float kArrivalDistance = 0.05f;
}

SquirrelBehavior::SquirrelBehavior() : CritterBehavior("SquirrelBehavior") {}

SquirrelBehavior::~SquirrelBehavior() = default;

void SquirrelBehavior::Read(Stream& stream)
{
    stream.Read("Move Speed", moveSpeed);
}

void SquirrelBehavior::Face(Vec2 from)
{
    Object* object = GetOwner();
    Sprite* sprite = object ? object->GetComponent<Sprite>() : nullptr;
    if (!sprite)
        return;
    // flipX is only switched between 1 (facing left, as drawn) and -1 (mirrored, facing right);
    // any other value is left alone.
    if (target.x < from.x && sprite->flipX == -1)
        sprite->flipX = 1;
    else if (target.x > from.x && sprite->flipX == 1)
        sprite->flipX = -1;
}

void SquirrelBehavior::Update(float dt)
{
    Age(dt);
    if (state == Waiting)
    {
        waitTimer -= dt;
        if (waitTimer > 0.0f)
            return;
        // Taken before PickNewTarget so Face compares the new target with where the squirrel
        // stands.
        const Vec2 p = Position();
        PickNewTarget();
        state = Moving;
        Face(p);
        AnimateWalking();
        return;
    }

    if (StepTowardsTarget(moveSpeed, dt) > kArrivalDistance)
        return;
    RandomNumberSystem* random = EngineCore::GetInstance().GetSystem<RandomNumberSystem>();
    if (random && random->RandomInt(0, 1) == 1)
    {
        // On to another tile without stopping; the running animation goes on.
        const Vec2 p = Position();
        PickNewTarget();
        Face(p);
        return;
    }
    Object* object = GetOwner();
    if (Transform* transform = object ? object->GetComponent<Transform>() : nullptr)
    {
        transform->translation = target;
        transform->isDirty = true;
    }
    state = Waiting;
    // Without a RandomNumberSystem the wait is 0, so the next update picks a new target at once.
    waitTimer = random ? random->RandomFloat(0.0f, 3.0f) : 0.0f;
    AnimateResting();
}
}
