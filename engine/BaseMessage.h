// BaseMessage: the root of every message sent through the EventSystem. Messages live on the sender's
// stack for the length of one send; handlers must not keep them.
#pragma once

#include <cstddef>
#include <type_traits>

namespace R37
{
// The address that stands for an object as a sender or a sender filter. A polymorphic object is always
// named by its most-derived address, so a sender passing `this` from one base and a filter taken
// from another base (a listener's EventListener part, say) still compare equal.
class SenderAddress
{
public:
    SenderAddress(std::nullptr_t = nullptr) {}
    template <typename T>
    SenderAddress(const T* object)
    {
        if constexpr (std::is_polymorphic_v<T>)
            address = dynamic_cast<const void*>(object);
        else
            address = object;
    }

    const void* address = nullptr;
};

class BaseMessage
{
public:
    explicit BaseMessage(SenderAddress from = nullptr) : sender(from.address) {}
    virtual ~BaseMessage() = 0;

    const void* sender; // may be null: a message with no sender passes only unfiltered handlers
};

inline BaseMessage::~BaseMessage() = default;
}
