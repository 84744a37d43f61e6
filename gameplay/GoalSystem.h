// GoalSystem: holds the one current goal, the delivery the player is working towards. The station marked
// as the main goal publishes its goal here every frame; the guide arrow and the goal bars read it.
// The system itself does nothing in the frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/BaseSystem.h"

namespace R37
{
class Object;

struct SubGoal
{
    std::string itemName = "NULL"; // as written in the data; the inventory's count look-up ignores case
    int32_t itemsNeeded = 0;       // never negative: a negative need would hand items out
};

struct Goal
{
    Object* target = nullptr; // not owned: the station's object; cleared when that station leaves
    std::string key;          // sent as a GenericEvent on delivery
    std::vector<SubGoal> subGoals; // data order
};

class GoalSystem : public BaseSystem
{
public:
    GoalSystem();
    ~GoalSystem() override;

    void DrawImGui() override {} // nothing to show

    // The current goal becomes a copy of this one; passing the current goal itself changes nothing.
    void SetGoal(const Goal& goal);

    Goal currentGoal;
};
}
