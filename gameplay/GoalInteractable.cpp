/*
 * Goal station whose Goal (key, sub goals, target) is read from data, published to GoalSystem and
 * checked against the inventory. Initialize makes the owner the goal's target. Update advances
 * both combos and, for the main goal, publishes the goal every frame. Exit republishes it without
 * a target if GoalSystem still holds this key. Interact checks every sub goal before taking
 * anything, then removes the items, sends the key and plays the completion combo.
 */
#include "gameplay/GoalInteractable.h"

#include <imgui.h>

#include "engine/EngineCore.h"
#include "engine/EventSystem.h"
#include "engine/GenericEvent.h"
#include "engine/Stream.h"
#include "gameplay/DataLookups.h"
#include "gameplay/InspectorFields.h"
#include "gameplay/ResourceInventorySystem.h"

namespace R37
{
GoalInteractable::GoalInteractable() : Interactable("GoalInteractable")
{
    goal.key = "NULL";
}

GoalInteractable::GoalInteractable(const GoalInteractable& other)
    : Interactable(other), mainGoal(other.mainGoal), goal(other.goal), onNotComplete(other.onNotComplete, this),
      onComplete(other.onComplete, this)
{
}

GoalInteractable::~GoalInteractable() = default;

void GoalInteractable::Read(Stream& stream)
{
    Interactable::Read(stream);
    stream.Read("Main Goal", mainGoal);
    stream.Read("Goal Key", goal.key);
    Stream list;
    if (ReadArray(stream, "Sub Goals", list))
    {
        for (Stream& element : list)
        {
            SubGoal subGoal;
            element.Read("Item Name", subGoal.itemName);
            // An element without "Items Needed" keeps SubGoal's default need; a negative value is
            // reported and also leaves the default.
            int needed = 0;
            // A negative need would hand items out on delivery and cannot be written back as a count.
            if (element.Read("Items Needed", needed))
            {
                if (needed >= 0)
                    subGoal.itemsNeeded = needed;
                else
                    Stream::LogError("[Stream] Failed to read in variable \"Items Needed\".\n");
            }
            goal.subGoals.push_back(subGoal);
        }
    }
    onNotComplete.Read(stream);
    onComplete.Read(stream);
}

void GoalInteractable::Write(Stream& stream)
{
    Interactable::Write(stream);
    stream.Write("Main Goal", mainGoal);
    stream.Write("Goal Key", goal.key);
    for (const SubGoal& subGoal : goal.subGoals)
    {
        Stream element;
        stream.AppendArrayElement("Sub Goals", element);
        element.Write("Item Name", subGoal.itemName);
        // Read and the inspector accept only needs of 0 or more, so for values they set the
        // unsigned count reads back unchanged.
        element.Write("Items Needed", static_cast<unsigned int>(subGoal.itemsNeeded));
    }
    onNotComplete.Write(stream);
    onComplete.Write(stream);
}

void GoalInteractable::Initialize()
{
    Interactable::Initialize();
    // The target is what GoalGuide steers towards and what Exit clears.
    goal.target = GetOwner();
}

void GoalInteractable::Update(float dt)
{
    onNotComplete.Update(dt);
    onComplete.Update(dt);
    if (!mainGoal)
        return;
    // The goal is published again each frame, also after delivery has closed the station.
    if (GoalSystem* goals = EngineCore::GetInstance().GetSystem<GoalSystem>())
        goals->SetGoal(goal);
}

void GoalInteractable::Exit()
{
    GoalSystem* goals = EngineCore::GetInstance().GetSystem<GoalSystem>();
    // Another station's goal is left alone. Only a matching key is handed on, with the target
    // cleared so GoalGuide stops updating the arrow.
    if (!goals || goals->currentGoal.key != goal.key)
        return;
    goal.target = nullptr;
    goals->SetGoal(goal);
}

void GoalInteractable::Interact()
{
    // An item the inventory does not know counts -1, as does everything without an inventory.
    ResourceInventorySystem* inventory = EngineCore::GetInstance().GetSystem<ResourceInventorySystem>();
    for (const SubGoal& subGoal : goal.subGoals)
    {
        const int32_t held = inventory ? inventory->GetItemCount(subGoal.itemName) : -1;
        // Example: needs 3 wood and 2 stone, holding 3 wood and 1 stone: stone fails 1 < 2, the
        // not-complete combo plays and no wood is taken.
        if (held < subGoal.itemsNeeded)
        {
            onNotComplete.Play();
            return;
        }
    }
    // Second pass, reached only when every need is met; adding the negated need removes the items.
    // A goal with no sub goals delivers at once.
    if (inventory)
        for (const SubGoal& subGoal : goal.subGoals)
            inventory->AddItem(subGoal.itemName, -subGoal.itemsNeeded);

    if (EventSystem* events = EngineCore::GetInstance().GetSystem<EventSystem>())
    {
        GenericEvent delivered(goal.key, this);
        events->Send(&delivered);
    }
    onComplete.Play();
    // Closed only after the event and the effects, so listeners during Send still see it open.
    interactable = false;
}

void GoalInteractable::DrawImGui()
{
    Interactable::DrawImGui();
    InspectorTextField("Goal Key", goal.key);
    for (size_t i = 0; i < goal.subGoals.size(); ++i)
    {
        SubGoal& subGoal = goal.subGoals[i];
        // Per-row IDs keep the repeated "Item Name" and "Needed" labels apart; a negative entry is
        // ignored.
        ImGui::PushID(static_cast<int>(i));
        InspectorTextField("Item Name", subGoal.itemName);
        int needed = subGoal.itemsNeeded;
        if (ImGui::InputInt("Needed", &needed) && needed >= 0)
            subGoal.itemsNeeded = needed;
        ImGui::PopID();
    }
    onNotComplete.DrawImGui();
    onComplete.DrawImGui();
}
}
