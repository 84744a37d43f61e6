// ResourceInventoryUISlot: one place of the inventory panel. Once the panel binds it to an item type it
// shows that item's picture and, every frame, its current count; a slot is never unbound.
//
// Expects the children "ResourceInventoryUISprite" (with a UISprite) and "ResourceInventoryUIText"
// (with a UIText); a missing one is skipped.
#pragma once

#include <cstdint>
#include <string>

#include "engine/BaseComponent.h"

namespace R37
{
class ResourceInventoryUISlot : public BaseBehavior
{
public:
    ResourceInventoryUISlot();
    ~ResourceInventoryUISlot() override;

    BaseComponent* Clone() const override { return new ResourceInventoryUISlot(*this); }
    // Reads the count while the slot's object is active (the panel keeps unused slots disabled).
    void Update(float dt) override;

    // Binds the slot to an item type (its stored, upper-case name), shows its picture and enables the slot.
    void SetItem(const std::string& item);

    std::string itemName;
    int32_t count = 0; // as last read; the inventory's own record shows 0 for an unknown name
};
}
