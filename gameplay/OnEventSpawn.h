// OnEventSpawn: builds archetypes next to its object when its key arrives, each after its own delay.
// Every matching event starts the whole list again.
#pragma once

#include <string>
#include <vector>

#include "engine/BaseComponent.h"
#include "engine/EventListener.h"
#include "engine/GenericEvent.h"
#include "engine/MathTypes.h"

namespace R37
{
class OnEventSpawn : public BaseBehavior, public EventListener
{
public:
    struct SpawnEntry
    {
        std::string archetypeName = "NULL";
        Vec2 position;      // offset from the object's world position
        float delay = 0.0f; // scaled seconds after the event
        bool done = false;  // built (or tried) since the last event
    };

    OnEventSpawn();
    ~OnEventSpawn() override;

    void Read(Stream& stream) override;  // "Key", "Archetypes": appended to those already listed
    void Write(Stream& stream) override; // "Key", "Archetypes"
    void Initialize() override;
    void Update(float dt) override;
    BaseComponent* Clone() const override;
    void DrawImGui() override;

    void OnGenericEvent(GenericEvent* event);

    std::string key;
    bool armed = false;
    float timer = 0.0f;
    std::vector<SpawnEntry> entries;

private:
    void Spawn(const SpawnEntry& entry, Vec2 base);
};
}
