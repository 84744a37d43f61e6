// CraftingInteractable: a crafting station. Used while the player holds every ingredient of its recipe,
// it takes them, gives the crafted item, plays its craft effects, sends its key as a GenericEvent (so
// scripted behaviours and the save's event memory learn of it) and rests for a cooldown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/EffectCombo.h"
#include "gameplay/Interactable.h"

namespace R37
{
// One ingredient of a recipe.
struct SubRecipe
{
    std::string itemName = "NULL"; // any case: the inventory compares upper case
    int32_t itemsNeeded = 0;        // never negative: a negative count in data is refused when read
    int32_t completed = 0;          // already paid; run-time only (the inspector edits it)
};

class CraftingInteractable : public Interactable
{
public:
    CraftingInteractable();
    // Copies every field, paid parts and cooldown included; the combo gets the copy as its owner.
    CraftingInteractable(const CraftingInteractable& other);
    ~CraftingInteractable() override;

    BaseComponent* Clone() const override { return new CraftingInteractable(*this); }
    // The base's keys, "Key", "Sub Recipes" (appended to the list), "Crafted Item Name",
    // "Crafted Item Amount", "Cooldown Duration", "On Craft Effects".
    void Read(Stream& stream) override;
    void Write(Stream& stream) override; // the same keys, in that order
    void Update(float dt) override;      // runs the combo; counts the cooldown down, then is usable again
    void DrawImGui() override;

    // Crafts when the cooldown is over and every ingredient is held; otherwise changes nothing.
    void Interact() override;

    // Whether the inventory holds what the recipe still asks for (items needed - completed, never below
    // 0), summed over the sub recipes that name the same item in any case.
    bool IsMet() const;

    std::vector<SubRecipe> subRecipes;           // data order: ingredients are paid in it
    std::string key = "NULL";                    // the GenericEvent sent after each craft
    std::string craftedItemName = "NULL_ITEM_NAME";
    int32_t craftedItemAmount = 0;
    float cooldownDuration = 0.0f;               // seconds out of use after a craft
    float cooldownTimer = 0.0f;                  // run-time only
    EffectCombo onCraftEffects{"On Craft Effects", this};
};
}
