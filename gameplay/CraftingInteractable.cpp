#include "gameplay/CraftingInteractable.h"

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

int32_t StillNeeded(const SubRecipe& subRecipe)
{
    return subRecipe.itemsNeeded - subRecipe.completed;
}
}

CraftingInteractable::CraftingInteractable() : Interactable("CraftingInteractable") {}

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

bool CraftingInteractable::IsMet(const SubRecipe& subRecipe)
{
    const int32_t needed = StillNeeded(subRecipe);
    if (needed == 0)
        return true;
    ResourceInventorySystem* inventory = Inventory();
    const int32_t held = inventory ? inventory->GetItemCount(subRecipe.itemName) : -1;
    return held > 0 && held >= needed;
}

void CraftingInteractable::Interact()
{
    if (cooldownTimer > 0.0f)
        return;
    // Every ingredient is checked before any is paid, so a failed use never costs the player items.
    for (const SubRecipe& subRecipe : subRecipes)
        if (!IsMet(subRecipe))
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
        ImGui::InputInt("Needed", &subRecipe.itemsNeeded);
        ImGui::InputInt("Completed", &subRecipe.completed);
        ImGui::PopID();
    }
    onCraftEffects.DrawImGui();
}
}
