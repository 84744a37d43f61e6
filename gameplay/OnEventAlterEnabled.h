// OnEventAlterEnabled: switches components of its own object on or off when one of its keys arrives,
// each after its own delay. After a load in which any key was remembered, the components start in their
// end state.
#pragma once

#include <string>
#include <vector>

#include "engine/BaseComponent.h"
#include "engine/EventListener.h"
#include "engine/GenericEvent.h"

namespace R37
{
class OnEventAlterEnabled : public BaseBehavior, public EventListener
{
public:
    struct ComponentEntry
    {
        std::string name = "NULL"; // the component's name on this object; the first match is used
        bool isEnabled = true;     // the state the event gives it
        bool alterOnInit = true;   // start in the opposite state, so the event visibly changes it
        float delay = 0.0f;        // scaled seconds after the event
        bool done = false;         // applied since the last event
    };

    OnEventAlterEnabled();
    ~OnEventAlterEnabled() override;

    // "Keys" replaces the list, then "Key" is appended (empty when absent); "Components" are appended.
    void Read(Stream& stream) override;
    void Write(Stream& stream) override; // "Keys" (holding every key), "Components"
    void Initialize() override;
    void Update(float dt) override;
    BaseComponent* Clone() const override;
    void DrawImGui() override;

    void OnGenericEvent(GenericEvent* event);

    std::vector<std::string> keys; // any one arms it
    bool armed = false;
    float timer = 0.0f;
    std::vector<ComponentEntry> entries;

private:
    // Restores after a load, or puts the "Alter On Init" components in their starting state.
    void ApplyStartState();
};
}
