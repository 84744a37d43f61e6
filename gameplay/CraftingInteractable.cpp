/*
 * A crafting station that reads its recipe, product, cooldown and effects from data. Interact
 * first checks with IsMet that the inventory covers every ingredient. It then deducts each
 * ingredient, plays the effects, adds the product, sends a GenericEvent named by its key and
 * starts the cooldown. Update counts the cooldown down and makes the station usable again once the
 * timer is spent.
 */
#include "gameplay/CraftingInteractable.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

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
namespace
{
ResourceInventorySystem* Inventory()
{
    return EngineCore::GetInstance().GetSystem<ResourceInventorySystem>();
}

// A part paid beyond the need (the inspector can set one) asks for nothing and hands nothing out.
int32_t StillNeeded(const SubRecipe& subRecipe)
{
    // Worked in 64 bits so that extreme values of completed cannot overflow. Example: needed 5 and
    // completed 2 give 3; completed 7 gives 0.
    const int64_t left = int64_t{subRecipe.itemsNeeded} - subRecipe.completed;
    return static_cast<int32_t>(std::clamp<int64_t>(left, 0, INT32_MAX));
}
}

CraftingInteractable::CraftingInteractable() : Interactable("CraftingInteractable") {}

// The effect combo is copied with this object as its owner, not the original's.
CraftingInteractable::CraftingInteractable(const CraftingInteractable& other)
    : Interactable(other), subRecipes(other.subRecipes), key(other.key), craftedItemName(other.craftedItemName),
      craftedItemAmount(other.craftedItemAmount), cooldownDuration(other.cooldownDuration),
      cooldownTimer(other.cooldownTimer), onCraftEffects(other.onCraftEffects, this)
{
}

CraftingInteractable::~CraftingInteractable() = default;

void CraftingInteractable::Read(Stream& stream)
{
    Interactable::Read(stream);
    stream.Read("Key", key);
    Stream list;
    if (ReadArray(stream, "Sub Recipes", list))
        for (Stream& element : list)
        {
            SubRecipe subRecipe;
            element.Read("Item Name", subRecipe.itemName);
            int32_t needed = 0;
            // When "Items Needed" is absent or refused, the ingredient keeps its default of 0 and
            // asks for nothing.
            if (element.Read("Items Needed", needed))
            {
                // A negative count would make paying for the recipe hand items out.
                if (needed < 0)
                    Stream::LogError("[Stream] Failed to read in variable \"Items Needed\".\n");
                else
                    subRecipe.itemsNeeded = needed;
            }
            subRecipes.push_back(subRecipe);
        }
    stream.Read("Crafted Item Name", craftedItemName);
    stream.Read("Crafted Item Amount", craftedItemAmount);
    stream.Read("Cooldown Duration", cooldownDuration);
    onCraftEffects.Read(stream);
}

void CraftingInteractable::Write(Stream& stream)
{
    Interactable::Write(stream);
    stream.Write("Key", key);
    for (const SubRecipe& subRecipe : subRecipes)
    {
        Stream element;
        stream.AppendArrayElement("Sub Recipes", element);
        element.Write("Item Name", subRecipe.itemName);
        element.Write("Items Needed", static_cast<unsigned int>(subRecipe.itemsNeeded));
    }
    stream.Write("Crafted Item Name", craftedItemName);
    stream.Write("Crafted Item Amount", craftedItemAmount);
    stream.Write("Cooldown Duration", cooldownDuration);
    onCraftEffects.Write(stream);
}

bool CraftingInteractable::IsMet() const
{
    // Summed per item, so one item named twice cannot be paid twice from the same stock.
    std::map<std::string, int64_t> needs;
    for (const SubRecipe& subRecipe : subRecipes)
        needs[ResourceInventorySystem::ToUpper(subRecipe.itemName)] += StillNeeded(subRecipe);
    ResourceInventorySystem* inventory = Inventory();
    for (const auto& [itemName, needed] : needs)
    {
        if (needed == 0)
            continue;
        // Without an inventory system, held is -1, so any non-zero need fails.
        const int32_t held = inventory ? inventory->GetItemCount(itemName) : -1;
        if (held <= 0 || held < needed)
            return false;
    }
    return true;
}

void CraftingInteractable::Interact()
{
    if (cooldownTimer > 0.0f)
        return;
    // Every ingredient is checked before any is paid, so a failed use never costs the player items.
    if (!IsMet())
        return;

    ResourceInventorySystem* inventory = Inventory();
    if (inventory)
        for (const SubRecipe& subRecipe : subRecipes)
            if (const int32_t needed = StillNeeded(subRecipe))
                inventory->AddItem(subRecipe.itemName, -needed);
    onCraftEffects.Play();
    if (inventory)
        inventory->AddItem(craftedItemName, craftedItemAmount);
    if (EventSystem* events = EngineCore::GetInstance().GetSystem<EventSystem>())
    {
        GenericEvent crafted(key, this);
        events->Send(&crafted);
    }
    // interactable stays false until an update finds the timer at or below zero, which is one
    // update after it runs out.
    cooldownTimer = cooldownDuration;
    interactable = false;
}

void CraftingInteractable::Update(float dt)
{
    onCraftEffects.Update(dt);
    if (cooldownTimer > 0.0f)
        cooldownTimer -= dt;
    else
        interactable = true;
}

void CraftingInteractable::DrawImGui()
{
    Interactable::DrawImGui();
    InspectorTextField("Goal Key", key);
    for (size_t i = 0; i < subRecipes.size(); ++i)
    {
        SubRecipe& subRecipe = subRecipes[i];
        ImGui::PushID(static_cast<int>(i));
        InspectorTextField("Item Name", subRecipe.itemName);
        // Any integer can be typed here, negatives included; StillNeeded clamps what is asked at
        // 0.
        ImGui::InputInt("Needed", &subRecipe.itemsNeeded);
        ImGui::InputInt("Completed", &subRecipe.completed);
        ImGui::PopID();
    }
    onCraftEffects.DrawImGui();
}
}
