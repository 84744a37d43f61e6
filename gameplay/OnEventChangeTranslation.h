// OnEventChangeTranslation: moves its object to a fixed place a delay after its key arrives. A loaded
// world does not repeat the move.
#pragma once

#include <string>

#include "engine/BaseComponent.h"
#include "engine/EventListener.h"
#include "engine/GenericEvent.h"
#include "engine/MathTypes.h"

namespace R37
{
class OnEventChangeTranslation : public BaseBehavior, public EventListener
{
public:
    OnEventChangeTranslation();
    ~OnEventChangeTranslation() override;

    void Read(Stream& stream) override; // "Key", "Delay", "New Translation"
    void Initialize() override;
    void Update(float dt) override;
    BaseComponent* Clone() const override;

    void OnGenericEvent(GenericEvent* event);

    std::string key;
    Vec2 newTranslation;
    bool armed = false;
    float timer = 0.0f; // scaled seconds since arming; left running by a second event
    float delay = 0.0f; // the move waits until the timer is above it, so at least one frame
};
}
