// EventSystem: synchronous, typed delivery of messages. A send calls, before it returns, every handler
// registered for exactly the message's static class, in registration order, filtered by sender.
// There is no queue and no delivery to handlers of a base class.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/BaseMessage.h"
#include "engine/BaseSystem.h"
#include "engine/TypeName.h"

namespace R37
{
class EventListener;

class EventSystem : public BaseSystem
{
public:
    using Callback = std::function<void(BaseMessage*)>;

    // One registration.
    struct Listener
    {
        const void* senderFilter = nullptr; // null: every sender; else a most-derived address
        EventListener* listener = nullptr;  // not owned; whose destruction removes this registration
        Callback callback;
        // Set when the registration is removed during a delivery: it is skipped at once, and erased
        // when the outermost delivery ends, since its callback may be the one running.
        bool removed = false;
    };

    EventSystem();
    ~EventSystem() override;

    void Exit() override;
    void DrawImGui() override;

    // Appends under key (a message class's run-time type name). Duplicates run once each.
    void RegisterListener(const void* senderFilter, EventListener* listener, Callback callback,
                          const std::string& key);
    // Removes every registration of listener, under every key; the others keep their order.
    void RemoveListener(const EventListener* listener);
    // Live registrations under key.
    size_t CountListeners(const std::string& key) const;

    template <typename M>
    void Send(M* message)
    {
        static_assert(std::is_base_of_v<BaseMessage, M>, "only messages can be sent");
        // The static class of the send is the key, not the message's dynamic class.
        Deliver(typeid(M).name(), message);
    }

private:
    // Each group keeps its registrations in registration order. A multimap would not: libstdc++
    // returns equal keys newest first. Entries are boxed so a registration made during a delivery
    // may grow the vector while an earlier entry's callback is still running.
    using Group = std::vector<std::unique_ptr<Listener>>;

    void Deliver(std::string_view key, BaseMessage* message);
    void EraseRemoved();

    // std::less<> finds a key from the type's name without building a string at every send.
    std::map<std::string, Group, std::less<>> groups;
    int deliveryDepth = 0;    // nested sends from inside handlers
    bool hasRemoved = false;  // some entry is marked removed and waits for the delivery to end
};
}
