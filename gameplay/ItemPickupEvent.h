// ItemPickupEvent: sent by the inventory the moment items are gained; the pickup feed and the inventory
// panel listen for it. Lives on the sender's stack for one send: listeners copy what they keep.
#pragma once

#include <cstdint>
#include <string>

#include "engine/BaseMessage.h"

namespace R37
{
class ItemPickupEvent : public BaseMessage
{
public:
    ItemPickupEvent(std::string item, int32_t amount, SenderAddress from = nullptr)
        : BaseMessage(from), itemName(std::move(item)), count(amount)
    {
    }

    std::string itemName; // upper case
    int32_t count;        // the amount just added; always at least 1
};
}
