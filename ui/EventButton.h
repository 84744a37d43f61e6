// EventButton: after "Delay", sends the GenericEvent "Key" with itself as sender. With "Disable On Use"
// the button stops reading input the moment it is used but keeps showing its selected look, so a menu
// that closes on the event cannot be used twice on the way out.
#pragma once

#include <string>

#include "ui/BaseButtonEffect.h"

namespace R37
{
class EventButton : public BaseButtonEffect
{
public:
    EventButton();
    ~EventButton() override;

    BaseComponent* Clone() const override { return new EventButton(*this); }
    void Read(Stream& stream) override;  // "Key", "Delay", "Disable On Use"
    void Write(Stream& stream) override; // the same
    void Update(float dt) override;
    void OnInteract() override;

    std::string key;          // the event's name, sent as it is (empty included)
    float delay = 0.0f;       // seconds
    float delayTimer = -1.0f; // -1: idle
    bool disableOnUse = false;
};
}
