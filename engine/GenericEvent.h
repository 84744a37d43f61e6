// GenericEvent: the game's named cue ("Pause", "Unpause", a goal key...). Receivers compare the name
// themselves, byte for byte.
#pragma once

#include <string>

#include "engine/BaseMessage.h"

namespace R37
{
class GenericEvent : public BaseMessage
{
public:
    explicit GenericEvent(std::string eventName, SenderAddress from = nullptr)
        : BaseMessage(from), name(std::move(eventName))
    {
    }

    std::string name;
};
}
