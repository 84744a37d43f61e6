/*
 * Alternates the worm between resting and crawling: a finished wait picks a target, and once
 * StepTowardsTarget gives 0.01 or less the worm is snapped onto the target to rest again.
 */
#include "gameplay/WormBehavior.h"

#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/RandomNumberSystem.h"
#include "engine/Stream.h"
#include "engine/Transform.h"

namespace R37
{
namespace
{
constexpr float kArrivalDistance = 0.01f;
}

WormBehavior::WormBehavior() : CritterBehavior("WormBehavior") {}

WormBehavior::~WormBehavior() = default;

void WormBehavior::Read(Stream& stream)
{
    stream.Read("Move Speed", moveSpeed);
}

void WormBehavior::Update(float dt)
{
    Age(dt);
    if (state == Waiting)
    {
        waitTimer -= dt;
        // A timer reaching exactly 0 also ends the wait.
        if (waitTimer > 0.0f)
            return;
        PickNewTarget();
        state = Moving;
        AnimateWalking();
        return;
    }

    if (StepTowardsTarget(moveSpeed, dt) > kArrivalDistance)
        return;
    Object* object = GetOwner();
    if (Transform* transform = object ? object->GetComponent<Transform>() : nullptr)
    {
        transform->translation = target;
        transform->isDirty = true;
    }
    state = Waiting;
    RandomNumberSystem* random = EngineCore::GetInstance().GetSystem<RandomNumberSystem>();
    // Without a RandomNumberSystem every wait is the shortest, 4 seconds.
    waitTimer = random ? random->RandomFloat(4.0f, 8.0f) : 4.0f;
    AnimateResting();
}
}
