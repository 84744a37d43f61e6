// ResourceInventoryUI: the inventory panel. It slides between a closed and an open height when the
// "INVENTORY" action fires (never while the game is paused, and it shuts on "Pause"), and hands its eight
// slots "ItemSlot1".."ItemSlot8" out to item types: first every type owned when the panel starts, in
// inventory order, then each type as it is first picked up. A slot once given is kept for good; types
// beyond the eighth are never shown.
//
// Expects a Transform on its object (only its translation y is driven) and the eight slot children,
// each with a ResourceInventoryUISlot; missing ones are skipped.
#pragma once

#include <array>
#include <map>
#include <string>

#include "engine/BaseComponent.h"
#include "engine/EventListener.h"
#include "engine/GenericEvent.h"
#include "engine/graphics/EffectCombo.h"
#include "gameplay/ItemPickupEvent.h"

namespace R37
{
class ResourceInventorySystem;

class ResourceInventoryUI : public BaseBehavior, public EventListener
{
public:
    static constexpr int slotCount = 8;
    // Translation y of the panel; where these lie on screen follows from the archetype's anchors.
    static constexpr float closedY = 450.0f;
    static constexpr float openY = -200.0f;

    ResourceInventoryUI();
    // Copies every field, slots included; the combos get the copy as their owner.
    ResourceInventoryUI(const ResourceInventoryUI& other);
    ~ResourceInventoryUI() override;

    BaseComponent* Clone() const override { return new ResourceInventoryUI(*this); }
    void Read(Stream& stream) override;  // "On Open", "On Close"
    void Write(Stream& stream) override; // "On Open", "On Close"
    // Registers for pickups and pauses, hides every slot, then slots the types owned now.
    void Initialize() override;
    // The toggle, the combos and the slide: exponential at 10 per second, snapping within 0.5.
    void Update(float dt) override;

    void OnItemPickup(ItemPickupEvent* event);
    // "Pause" closes the panel and holds the toggle; "Unpause" releases it and leaves the panel shut.
    void OnPauseEvent(GenericEvent* event);
    // Gives a known item type the first free slot; unknown types and a full panel change no slot.
    void AssignSlot(const std::string& itemName);

    bool paused = false;
    bool isOpen = false;
    float targetY = closedY;
    // Every type the inventory declared when the panel started; true once it was given a slot (or
    // tried to be, when all eight were taken).
    std::map<std::string, bool> knownItems;
    std::array<std::string, slotCount> slotItems; // "empty" marks a free slot; index i is "ItemSlot" + (i + 1)
    EffectCombo onOpen{"On Open", this};
    EffectCombo onClose{"On Close", this};

private:
    void Close();
};
}
