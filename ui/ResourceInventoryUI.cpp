/*
 * ResourceInventoryUI drives the inventory panel. Initialize registers for pickup and pause
 * events, marks every slot with the empty marker, hides the slot children and then gives slots to
 * item types the inventory already holds. Later pickups of a known but unslotted type claim the
 * next free slot through AssignSlot, which updates both slotItems and the slot child's
 * ResourceInventoryUISlot. Update handles the open and close toggle and eases the Transform's y
 * toward targetY; Close is shared by the toggle and the pause handler.
 */
#include "ui/ResourceInventoryUI.h"

#include <cmath>
#include <vector>

#include "engine/AliasSystem.h"
#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "gameplay/ResourceInventorySystem.h"
#include "ui/ResourceInventoryUISlot.h"

namespace R37
{
namespace
{
const char* const kEmptySlot = "empty";

std::string SlotName(int number)
{
    return "ItemSlot" + std::to_string(number);
}
}

ResourceInventoryUI::ResourceInventoryUI() : BaseBehavior("ResourceInventoryUI") {}

ResourceInventoryUI::ResourceInventoryUI(const ResourceInventoryUI& other)
    : BaseBehavior(other), EventListener(other), paused(other.paused), isOpen(other.isOpen),
      targetY(other.targetY), knownItems(other.knownItems), slotItems(other.slotItems),
      onOpen(other.onOpen, this), onClose(other.onClose, this)
{
}

ResourceInventoryUI::~ResourceInventoryUI() = default;

void ResourceInventoryUI::Read(Stream& stream)
{
    onOpen.Read(stream);
    onClose.Read(stream);
}

void ResourceInventoryUI::Write(Stream& stream)
{
    onOpen.Write(stream);
    onClose.Write(stream);
}

void ResourceInventoryUI::Initialize()
{
    AddListener(nullptr, &ResourceInventoryUI::OnItemPickup);
    AddListener(nullptr, &ResourceInventoryUI::OnPauseEvent);
    onOpen.Initialize();
    onClose.Initialize();
    ResourceInventorySystem* inventory = EngineCore::GetInstance().GetSystem<ResourceInventorySystem>();

    Object* object = GetOwner();
    // Without an owner, the loop below still resets every slot name but hides no child.
    const std::vector<Object*> children = object ? object->children : std::vector<Object*>();
    for (int number = 1; number <= slotCount; ++number)
    {
        slotItems[static_cast<size_t>(number - 1)] = kEmptySlot;
        const std::string slotName = SlotName(number);
        for (Object* child : children)
            if (child->name == slotName)
            {
                // Only the first child with that name is hidden; SetItem on its slot component
                // enables it again.
                child->enabled = false;
                break;
            }
    }

    if (!inventory)
        return;
    // A copy: assigning a slot reads the inventory, which must not move under the walk.
    const std::vector<InventoryItem> items = inventory->items;
    for (const InventoryItem& item : items)
    {
        // A type with count 0 is recorded as known but unslotted, so its first pickup will claim a
        // slot. A type absent from the inventory at this point never gets one.
        if (item.count != 0)
        {
            knownItems.emplace(item.name, true);
            AssignSlot(item.name);
        }
        else
        {
            knownItems.emplace(item.name, false);
        }
    }
}

void ResourceInventoryUI::Update(float dt)
{
    Object* object = GetOwner();
    Transform* transform = object ? object->GetComponent<Transform>() : nullptr;

    AliasSystem* aliases = EngineCore::GetInstance().GetSystem<AliasSystem>();
    // The toggle is ignored while paused, but the combos and the slide below keep running, so a
    // close started by the pause still finishes.
    if (aliases && aliases->IsAliasTriggered("INVENTORY") && !paused)
    {
        if (!isOpen)
        {
            isOpen = true;
            targetY = openY;
            onOpen.Play();
        }
        else
        {
            Close();
        }
    }
    onOpen.Update(dt);
    onClose.Update(dt);

    if (!transform)
        return;
    float y = transform->translation.y;
    // Example: going from y 450 to -200 at dt 0.016 moves by -650 × 0.16 = -104, to 346. The gap
    // shrinks by that fraction each frame until it is within 0.5, then y snaps to the target.
    if (std::fabs(targetY - y) <= 0.5f)
        y = targetY;
    else
        y += (targetY - y) * dt * 10.0f;
    transform->translation.y = y;
    transform->isDirty = true;
}

void ResourceInventoryUI::OnItemPickup(ItemPickupEvent* event)
{
    auto known = knownItems.find(event->itemName);
    // A pickup of a type already slotted, or of a type not known at start, is ignored.
    if (known != knownItems.end() && !known->second)
        AssignSlot(event->itemName);
}

void ResourceInventoryUI::OnPauseEvent(GenericEvent* event)
{
    if (event->name == "Pause")
    {
        paused = true;
        if (isOpen)
            Close();
    }
    else if (event->name == "Unpause")
    {
        paused = false;
    }
}

void ResourceInventoryUI::AssignSlot(const std::string& itemName)
{
    auto known = knownItems.find(itemName);
    if (known == knownItems.end())
        return;
    known->second = true;
    // Slots fill from the lowest index. If none is free, the only change is the flag set above.
    for (size_t index = 0; index < slotItems.size(); ++index)
    {
        if (slotItems[index] != kEmptySlot)
            continue;
        slotItems[index] = itemName;
        Object* object = GetOwner();
        Object* slotObject = object ? object->GetChild(SlotName(static_cast<int>(index) + 1)) : nullptr;
        if (ResourceInventoryUISlot* slot = slotObject ? slotObject->GetComponent<ResourceInventoryUISlot>() : nullptr)
            slot->SetItem(itemName);
        return;
    }
}

void ResourceInventoryUI::Close()
{
    isOpen = false;
    targetY = closedY;
    onClose.Play();
}
}
