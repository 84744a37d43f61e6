// PlayerCheat: a developer switch on Ctrl+M. While on, the object named "Player" walks through walls
// (its collider is disabled) and much faster; turning it off gives both back. It reads the raw key
// state, not the input actions, like every developer chord.
#pragma once

#include "engine/BaseComponent.h"

namespace R37
{
class PlayerCheat : public BaseBehavior
{
public:
    PlayerCheat();
    ~PlayerCheat() override;

    BaseComponent* Clone() const override { return new PlayerCheat(*this); }
    void Read(Stream& stream) override;  // "Max Velocity", "Acceleration"
    void Write(Stream& stream) override; // the same keys
    void Update(float dt) override;      // Ctrl held and M pressed this frame: Toggle
    void DrawImGui() override;

    // Flips the cheat and applies it to the first "Player" of this object's manager, if there is one.
    void Toggle();

    bool active = false;
    float cheatMaxVelocity = 10000.0f;
    float cheatAcceleration = 100.0f;
    // The player's own values while the cheat is on; -1 when nothing is kept.
    float savedMaxVelocity = -1.0f;
    float savedAcceleration = -1.0f;
};
}
