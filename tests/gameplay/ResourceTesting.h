// A running world for resource nodes and crafting stations: the behaviour world plus a seeded random
// generator and an inventory of WOOD, STONE, BERRY and HAMMER. Records pickups and named events in one
// list, in the order they are sent.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/EventListener.h"
#include "engine/GenericEvent.h"
#include "engine/RandomNumberSystem.h"
#include "gameplay/ItemPickupEvent.h"
#include "gameplay/ResourceInventorySystem.h"
#include "tests/gameplay/BehaviorWorld.h"
#include "tests/gameplay/InventoryTesting.h"

namespace R37::Testing
{
class MessageLog : public EventListener
{
public:
    MessageLog()
    {
        AddListener(nullptr, &MessageLog::OnPickup);
        AddListener(nullptr, &MessageLog::OnEvent);
    }
    void OnPickup(ItemPickupEvent* pickup) { entries.push_back(pickup->itemName + " +" + std::to_string(pickup->count)); }
    void OnEvent(GenericEvent* event)
    {
        entries.push_back(event->name);
        senders.push_back(event->sender);
    }

    std::vector<std::string> entries;
    std::vector<const void*> senders; // of the named events
};

class ResourceWorld : public BehaviorWorld
{
protected:
    void SetUp() override
    {
        BehaviorWorld::SetUp();
        random = Add(new RandomNumberSystem());
        random->generator.seed(2024);
        inventory = Add(new ResourceInventorySystem());
        ReadBlock(*inventory, R"({"Item Types": [{"Name": "WOOD"}, {"Name": "STONE"}, {"Name": "BERRY"},
                                                 {"Name": "HAMMER"}]})");
        log = std::make_unique<MessageLog>();
    }
    void TearDown() override
    {
        log.reset();
        BehaviorWorld::TearDown();
    }

    int32_t Count(const std::string& item) const { return inventory->GetItemCount(item); }

    RandomNumberSystem* random = nullptr;
    ResourceInventorySystem* inventory = nullptr;
    std::unique_ptr<MessageLog> log;
};
}
