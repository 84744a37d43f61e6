// The running world of the game's behaviours with every game component known to the factory, plus a
// record of every named event sent in it, for the screens and menus.
#pragma once

#include <string>
#include <typeinfo>
#include <vector>

#include "engine/GenericEvent.h"
#include "gameplay/ComponentRegistry.h"
#include "tests/gameplay/BehaviorWorld.h"

namespace R37::Testing
{
class UiWorld : public BehaviorWorld
{
protected:
    void SetUp() override
    {
        BehaviorWorld::SetUp();
        RegisterComponents(); // archetype text may name any game component
        events->RegisterListener(
            nullptr, nullptr,
            [this](BaseMessage* message) {
                sent.push_back(static_cast<GenericEvent*>(message)->name);
                senders.push_back(message->sender);
            },
            typeid(GenericEvent).name());
    }

    // The names sent since the last call.
    std::vector<std::string> TakeSent()
    {
        std::vector<std::string> names;
        names.swap(sent);
        senders.clear();
        return names;
    }

    std::vector<std::string> sent;
    std::vector<const void*> senders;
};
}
