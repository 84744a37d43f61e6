// EmoteSwap: shows another face on its object's sprite when a named game event arrives. The swap
// happens inside the event's delivery, also while the component is disabled.
#pragma once

#include <string>
#include <vector>

#include "engine/BaseComponent.h"
#include "engine/EventListener.h"
#include "engine/GenericEvent.h"

namespace R37
{
class EmoteSwap : public BaseBehavior, public EventListener
{
public:
    struct Emote
    {
        std::string spriteName = "NULL_SPRITE_NAME";
        std::string key = "NULL_KEY"; // the event name, matched byte for byte
    };

    EmoteSwap();
    ~EmoteSwap() override;

    void Read(Stream& stream) override; // "Emotes": appended to those already listed
    void Initialize() override;
    BaseComponent* Clone() const override;

    void OnGenericEvent(GenericEvent* event);

    std::vector<Emote> emotes;
};
}
