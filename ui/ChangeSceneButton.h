// ChangeSceneButton: after "Delay", asks the scene system for the scene "Scene Name". The switch itself
// happens at the start of the scene system's next update.
#pragma once

#include <string>

#include "ui/BaseButtonEffect.h"

namespace R37
{
class ChangeSceneButton : public BaseButtonEffect
{
public:
    ChangeSceneButton();
    ~ChangeSceneButton() override;

    BaseComponent* Clone() const override { return new ChangeSceneButton(*this); }
    void Read(Stream& stream) override;  // "Scene Name", "Delay"
    void Write(Stream& stream) override; // the same
    void Update(float dt) override;
    void OnInteract() override;

    std::string sceneName;    // passed on as it is, empty included
    float delay = 0.0f;       // seconds
    float delayTimer = -1.0f; // -1: idle
};
}
