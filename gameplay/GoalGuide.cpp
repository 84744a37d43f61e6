/*
 * Each update reads GoalSystem's current goal and checks the inventory against its sub goals. It
 * finds "Player" through the owner's ObjectManager, then moves and turns the owner's Transform.
 * The direction is the unit vector from player to the goal's target. Near the target the arrow
 * sits on that line short of it; far away it sits at a direction-dependent radius from the player.
 */
#include "gameplay/GoalGuide.h"

#include <cmath>

#include <imgui.h>

#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/ObjectManager.h"
#include "engine/Stream.h"
#include "engine/Transform.h"
#include "engine/graphics/Sprite.h"
#include "gameplay/GoalSystem.h"
#include "gameplay/ResourceInventorySystem.h"

namespace R37
{
namespace
{
// Every sub goal held in full; a goal without sub goals counts as gathered.
bool IsGathered(const Goal& goal)
{
    ResourceInventorySystem* inventory = EngineCore::GetInstance().GetSystem<ResourceInventorySystem>();
    // A missing inventory counts -1, so even a sub goal needing 0 reads as not gathered: -1 < 0.
    for (const SubGoal& subGoal : goal.subGoals)
        if ((inventory ? inventory->GetItemCount(subGoal.itemName) : -1) < subGoal.itemsNeeded)
            return false;
    return true;
}
}

GoalGuide::GoalGuide() : BaseBehavior("GoalGuide") {}

GoalGuide::~GoalGuide() = default;

void GoalGuide::Read(Stream& stream)
{
    stream.Read("Ellipse Scale", ellipseScale);
    stream.Read("Goal Prioritize Distance", prioritizeDistance);
    stream.Read("Goal Render Distance", renderDistance);
}

void GoalGuide::Write(Stream& stream)
{
    stream.Write("Ellipse Scale", ellipseScale);
    stream.Write("Goal Prioritize Distance", prioritizeDistance);
    stream.Write("Goal Render Distance", renderDistance);
}

void GoalGuide::Update(float dt)
{
    (void)dt;
    GoalSystem* goals = EngineCore::GetInstance().GetSystem<GoalSystem>();
    Object* object = GetOwner();
    if (!goals || !object)
        return;
    const Goal& goal = goals->currentGoal;
    const bool gathered = IsGathered(goal);

    auto* manager = dynamic_cast<ObjectManager*>(object->owner);
    Object* player = manager ? manager->FindObject("Player") : nullptr;
    // Returns before the sprite is touched, so with no player or target the arrow keeps its last
    // visibility.
    if (!player || !goal.target)
        return;
    Transform* playerTransform = player->GetComponent<Transform>();
    Transform* targetTransform = goal.target->GetComponent<Transform>();
    Transform* arrow = object->GetComponent<Transform>();
    if (!playerTransform || !targetTransform || !arrow)
        return;

    Sprite* sprite = object->GetComponent<Sprite>();
    if (!gathered)
    {
        if (sprite)
            sprite->enabled = false;
        return;
    }
    if (sprite)
        sprite->enabled = true;

    const Vec2 p = playerTransform->GetWorldTranslation(false, false);
    const Vec2 t = targetTransform->GetWorldTranslation(false, false);
    const Vec2 w{t.x - p.x, t.y - p.y};
    const float d2 = w.x * w.x + w.y * w.y;
    const float length = std::sqrt(d2);
    // Player and target on one spot give a zero direction; then d2 = 0 passes the near test and
    // the arrow sits on the target with angle 0.
    const Vec2 n = length > 0.0f ? Vec2{w.x / length, w.y / length} : Vec2{};
    // atan2 gives radians, turned into degrees for the rotation: a station straight above the
    // player gives π/2 and a rotation of -90.
    const float angle = std::atan2(n.y, n.x);

    if (d2 <= prioritizeDistance * prioritizeDistance)
    {
        // Example: player (0, 0), station (3, 4), Prioritize 6, Render 1: 25 ≤ 36, n = (0.6, 0.8),
        // arrow at (2.4, 3.2).
        arrow->translation = Vec2{t.x - renderDistance * n.x, t.y - renderDistance * n.y};
    }
    else
    {
        const float a = ellipseScale.x * std::cos(angle);
        const float b = ellipseScale.y * std::sin(angle);
        // The radius blends the half-axes by direction: with Ellipse Scale (2, 1) it is 2 straight
        // right and 1 straight up.
        const float r = std::sqrt(a * a + b * b);
        arrow->translation = Vec2{p.x + r * n.x, p.y + r * n.y};
    }
    // Rotation runs clockwise on screen, the angle anticlockwise.
    arrow->rotation = std::fmod(-(angle * 57.295776f), 360.0f);
    arrow->isDirty = true;
}

void GoalGuide::DrawImGui()
{
    ImGui::InputFloat2("Ellipse Scale", &ellipseScale.x, "%.3f");
}
}
