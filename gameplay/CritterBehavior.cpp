/*
 * Movement and life-cycle helpers for a critter. It finds the walls collider and the player by
 * object name in the current scene, maps its position to a wall cell, and picks a random free
 * neighbouring cell as its next target. StepTowardsTarget moves it toward that target without
 * overshooting. Age removes it once its life timer is spent and the player is at least 20 units
 * away. The animate helpers switch the sprite animator between a walking cycle and a resting
 * frame.
 */
#include "gameplay/CritterBehavior.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <imgui.h>

#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/RandomNumberSystem.h"
#include "engine/SceneSystem.h"
#include "engine/TilemapCollider.h"
#include "engine/Transform.h"
#include "engine/graphics/Matrix4.h"
#include "engine/graphics/SpriteAnimator.h"

namespace R37
{
namespace
{
// The farthest a critter may be from the player before it is allowed to leave.
constexpr float kLeaveDistance = 20.0f;

Object* FindInCurrentScene(const std::string& objectName)
{
    SceneSystem* scenes = EngineCore::GetInstance().GetSystem<SceneSystem>();
    return scenes && scenes->current ? scenes->current->manager.FindObject(objectName) : nullptr;
}
}

TilemapCollider* CritterBehavior::FindWalls()
{
    Object* walls = FindInCurrentScene("TilemapCollider-Walls");
    return walls ? walls->GetComponent<TilemapCollider>() : nullptr;
}

bool CritterBehavior::TileOf(const TilemapCollider& walls, Vec2 position, int& column, int& row)
{
    const float cw = walls.cellSize.x;
    const float ch = walls.cellSize.y;
    // Truncated towards zero, saturating: a zero cell size must not become undefined behaviour.
    column = SaturateToInt((position.x + cw / 2.0f) / cw);
    row = SaturateToInt((position.y - ch / 2.0f) / -ch);
    return column >= 0 && column < walls.width && row >= 0 && row < walls.height;
}

uint8_t CritterBehavior::FreeNeighbours(const TilemapCollider* walls, Vec2 position)
{
    // Without walls, every neighbour counts as free and all eight bits are set.
    if (!walls)
        return 0xFF;
    int column = 0, row = 0;
    // The in-grid result is ignored; the cells around an off-grid position are tested the same
    // way.
    TileOf(*walls, position, column, row);
    uint8_t mask = 0;
    for (int n = 0; n < 8; ++n)
    {
        // IsSolidCell counts cells off the grid as free, as the critters want.
        if (!walls->IsSolidCell(column + kNeighbourOffsets[n][0], row + kNeighbourOffsets[n][1]))
            mask = static_cast<uint8_t>(mask | (1u << n));
    }
    return mask;
}

Vec2 CritterBehavior::Position() const
{
    Object* object = GetOwner();
    Transform* transform = object ? object->GetComponent<Transform>() : nullptr;
    return transform ? transform->GetWorldTranslation(false, false) : Vec2{};
}

uint8_t CritterBehavior::GetFreeNeighbours() const
{
    return FreeNeighbours(FindWalls(), Position());
}

void CritterBehavior::PickNewTarget()
{
    RandomNumberSystem* random = EngineCore::GetInstance().GetSystem<RandomNumberSystem>();
    if (!random)
        return;
    const TilemapCollider* walls = FindWalls();
    const uint8_t mask = FreeNeighbours(walls, Position());
    int free[8];
    int count = 0;
    for (int n = 0; n < 8; ++n)
        if (mask & (1u << n))
            free[count++] = n;
    if (count == 0)
        return;

    // One free neighbour is drawn uniformly, by index into the list of set bits.
    const int chosen = free[random->RandomInt(0, count - 1)];
    if (walls)
    {
        int column = 0, row = 0;
        TileOf(*walls, Position(), column, row);
        // The target is the chosen neighbour's column and negated row, each jittered by up to 0.4
        // either way.
        const float x = static_cast<float>(column + kNeighbourOffsets[chosen][0]) + random->RandomFloat(-0.4f, 0.4f);
        const float y = static_cast<float>(-(row + kNeighbourOffsets[chosen][1])) + random->RandomFloat(-0.4f, 0.4f);
        target = Vec2{x, y};
    }
    else
    {
        // Without walls, the target wanders from where it was by up to 1.5 on each axis.
        target.x += random->RandomFloat(-1.5f, 1.5f);
        target.y += random->RandomFloat(-1.5f, 1.5f);
    }
}

float CritterBehavior::DistanceToPlayer() const
{
    Object* player = FindInCurrentScene("Player");
    Transform* playerTransform = player ? player->GetComponent<Transform>() : nullptr;
    Object* object = GetOwner();
    Transform* transform = object ? object->GetComponent<Transform>() : nullptr;
    // With no player or no transform the distance is infinite, so an expired critter is then
    // removed at once.
    if (!playerTransform || !transform)
        return std::numeric_limits<float>::infinity();
    const Vec2 a = playerTransform->GetWorldTranslation(false, false);
    const Vec2 b = transform->GetWorldTranslation(false, false);
    return std::hypot(a.x - b.x, a.y - b.y);
}

void CritterBehavior::Age(float dt)
{
    lifeTimer -= dt;
    // Tested at every update once the time is up, so a critter in sight stays until the player walks off.
    if (lifeTimer <= 0.0f && DistanceToPlayer() >= kLeaveDistance)
        if (Object* object = GetOwner())
            object->Destroy();
}

float CritterBehavior::StepTowardsTarget(float moveSpeed, float dt)
{
    Object* object = GetOwner();
    Transform* transform = object ? object->GetComponent<Transform>() : nullptr;
    if (!transform)
        return 0.0f;
    const Vec2 p = transform->GetWorldTranslation(false, false);
    const Vec2 towards{target.x - p.x, target.y - p.y};
    const float distance = std::hypot(towards.x, towards.y);
    // Never past the target: a step longer than what is left would swing the critter back and forth
    // across it for as long as the frame time stays the same.
    const float step = std::min(moveSpeed * dt, distance);
    if (distance > 0.0f)
        transform->translation = Vec2{p.x + towards.x / distance * step, p.y + towards.y / distance * step};
    else
        transform->translation = p;
    transform->isDirty = true;
    // Returns the distance measured before this step. Example: with speed 2, dt 0.5 and 0.4 left,
    // the step is 0.4 and lands exactly on the target.
    return distance;
}

void CritterBehavior::AnimateWalking()
{
    Object* object = GetOwner();
    SpriteAnimator* animator = object ? object->GetComponent<SpriteAnimator>() : nullptr;
    if (!animator)
        return;
    animator->frameRange = Vec2{1.0f, 5.0f};
    // A current frame outside 1 to 5 is moved to 1, so the walk cycle starts inside its range.
    if (animator->currentFrame < 1 || animator->currentFrame > 5)
        animator->currentFrame = 1;
}

void CritterBehavior::AnimateResting()
{
    Object* object = GetOwner();
    SpriteAnimator* animator = object ? object->GetComponent<SpriteAnimator>() : nullptr;
    if (!animator)
        return;
    animator->frameRange = Vec2{0.0f, 0.0f};
    animator->currentFrame = 0;
}

void CritterBehavior::DrawImGui()
{
    // The id suffix keeps each critter's field a separate ImGui item when several are shown at
    // once.
    ImGui::InputFloat2(("Target Position##" + std::to_string(id)).c_str(), &target.x, "%.3f");
}
}
