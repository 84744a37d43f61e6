// ResourceInventorySystem: the one place where the player's gathered items are counted. The start-up file
// declares the item types in order; gameplay adds and removes by name (compared in upper case), and every
// gain is announced at once with an ItemPickupEvent. Nothing is written to disk here: the save system
// stores and restores the counts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/BaseSystem.h"

namespace R37
{
struct InventoryItem
{
    std::string name;       // always upper case
    int32_t count = 0;      // may go below 0; kept within +-2147483647 (see AddItem)
    std::string spriteName; // as written in the data; the HUD looks the picture up by it
};

class ResourceInventorySystem : public BaseSystem
{
public:
    ResourceInventorySystem();
    ~ResourceInventorySystem() override;

    // Appends the types of "Item Types"; a block read twice declares its types twice.
    void Read(Stream& stream) override;
    void Exit() override; // empties the list
    void DrawImGui() override;

    // Adds a positive or negative amount to the first item of that name (any case); a gain sends an
    // ItemPickupEvent. Unknown names and 0 do nothing. The count saturates instead of wrapping.
    void AddItem(const std::string& itemName, int32_t amount);
    // The count of the first item of that name (any case), or -1 when there is none.
    int32_t GetItemCount(const std::string& itemName) const;
    // A copy of the item whose stored name equals the argument exactly (so upper case only); an empty
    // record, logged, when none does.
    InventoryItem GetItem(const std::string& itemName) const;

    // Item names compare in upper case: a-z become A-Z, every other byte stays.
    static std::string ToUpper(std::string text);

    // In declaration order: the save file and the inventory panel walk it in this order.
    std::vector<InventoryItem> items;
};
}
