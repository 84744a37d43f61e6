// ExitGameButton: after "Delay", clears the engine's running flag; the frame completes and the game stops.
#pragma once

#include "ui/BaseButtonEffect.h"

namespace R37
{
class ExitGameButton : public BaseButtonEffect
{
public:
    ExitGameButton();
    ~ExitGameButton() override;

    BaseComponent* Clone() const override { return new ExitGameButton(*this); }
    void Read(Stream& stream) override;  // "Delay"
    void Write(Stream& stream) override; // "Delay"
    void Update(float dt) override;
    void OnInteract() override;

    float delay = 0.0f;       // seconds
    float delayTimer = -1.0f; // -1: idle
};
}
