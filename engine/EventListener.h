// EventListener: the mixin through which an object registers its own member functions as message
// handlers. A listening class derives from its main base and from EventListener; destroying it removes
// every registration it made.
//
//   AddListener(nullptr, &Door::OnEvent);                       // void Door::OnEvent(GenericEvent*)
//   AddListener(this, &Door::OnHit, 1.5f);                      // bool Door::OnHit(HitEvent*, float)
//   AddListener<GenericEvent>(nullptr, &Door::Close);           // void Door::Close()
//   AddListener<GenericEvent>(nullptr, &Door::Shake, 0.25);     // void Door::Shake(float)
#pragma once

#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "engine/BaseMessage.h"
#include "engine/EngineCore.h"
#include "engine/EventSystem.h"
#include "engine/TraceSystem.h"

namespace R37
{
class EventListener
{
public:
    virtual ~EventListener();

    // A handler taking the message first, then values bound now (converted to its parameter types).
    // senderFilter null: messages from every sender. A handler's result is discarded.
    template <typename Msg, typename R, typename C, typename... Params, typename... Args>
    void AddListener(SenderAddress senderFilter, R (C::*handler)(Msg*, Params...), Args&&... values)
    {
        Register<Msg, C>(senderFilter,
                         [handler, bound = std::tuple<std::decay_t<Params>...>(std::forward<Args>(values)...)](
                             C* object, Msg* message) mutable {
                             std::apply([&](auto&... value) { (void)(object->*handler)(message, value...); },
                                        bound);
                         });
    }

    // A handler that does not take the message; the message class is named explicitly.
    template <typename Msg, typename R, typename C, typename... Params, typename... Args>
    void AddListener(SenderAddress senderFilter, R (C::*handler)(Params...), Args&&... values)
    {
        Register<Msg, C>(senderFilter,
                         [handler, bound = std::tuple<std::decay_t<Params>...>(std::forward<Args>(values)...)](
                             C* object, Msg*) mutable {
                             std::apply([&](auto&... value) { (void)(object->*handler)(value...); }, bound);
                         });
    }

private:
    // Refusals are logged rather than compile errors: content may name any class as a message class.
    template <typename Msg, typename C, typename Call>
    void Register(SenderAddress senderFilter, Call call)
    {
        if constexpr (!std::is_base_of_v<BaseMessage, Msg>)
        {
            (void)senderFilter;
            (void)call;
            Trace(2) << "Failed to add listener for \"" << ReadableTypeName(typeid(Msg))
                     << "\", message type was not inherited from BaseMessage.\n";
        }
        else
        {
            C* object = dynamic_cast<C*>(this);
            if (!object)
            {
                Trace(2) << "Failed to add listener for \"" << ReadableTypeName(typeid(C))
                         << "\", method was not a part of this class.\n";
                return;
            }
            EventSystem* events = EngineCore::GetInstance().GetSystem<EventSystem>();
            if (!events)
                return;
            auto callback = [object, call](BaseMessage* message) mutable {
                // Keys match classes exactly, so this cannot fail; a null never reaches a handler.
                if (Msg* typed = dynamic_cast<Msg*>(message))
                    call(object, typed);
            };
            events->RegisterListener(senderFilter.address, this, std::move(callback), typeid(Msg).name());
        }
    }
};
}
