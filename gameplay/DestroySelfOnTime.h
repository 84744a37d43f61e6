// DestroySelfOnTime: removes its object once the scaled time it has been running adds up to "Time".
#pragma once

#include "engine/BaseComponent.h"

namespace R37
{
class DestroySelfOnTime : public BaseBehavior
{
public:
    DestroySelfOnTime();
    ~DestroySelfOnTime() override;

    void Read(Stream& stream) override;  // "Time"
    void Write(Stream& stream) override; // "Time"
    void Update(float dt) override;
    BaseComponent* Clone() const override;
    void DrawImGui() override;

    float time = 0.0f;  // seconds of scaled time before the object goes
    float timer = 0.0f; // seconds counted so far; never reset, so pauses add up rather than restart
};
}
