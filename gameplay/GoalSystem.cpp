/*
 * Stores the single current goal by copying the one it is given, and skips the copy when handed
 * the current goal itself.
 */
#include "gameplay/GoalSystem.h"

namespace R37
{
GoalSystem::GoalSystem() : BaseSystem("GoalSystem") {}

GoalSystem::~GoalSystem() = default;

void GoalSystem::SetGoal(const Goal& goal)
{
    if (&goal != &currentGoal)
        currentGoal = goal;
}
}
