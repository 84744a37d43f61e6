// OnEventDelete: destroys its object a delay after its key arrives; after a load in which the key was
// remembered, the object is destroyed as soon as it starts.
#pragma once

#include <string>

#include "engine/BaseComponent.h"
#include "engine/EventListener.h"
#include "engine/GenericEvent.h"

namespace R37
{
class OnEventDelete : public BaseBehavior, public EventListener
{
public:
    OnEventDelete();
    ~OnEventDelete() override;

    void Read(Stream& stream) override;  // "Key", "Delay"
    void Write(Stream& stream) override; // "Key", "Delay"
    void Initialize() override;
    void Update(float dt) override;
    BaseComponent* Clone() const override;
    void DrawImGui() override;

    void OnGenericEvent(GenericEvent* event);

    std::string key;
    bool armed = false;
    float timer = 0.0f; // never zeroed: the object is gone once it fires
    float delay = 0.0f; // fires once the timer reaches it, so delay 0 fires in the next update
};
}
