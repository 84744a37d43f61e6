// OnEventPlayAnimation: hands its object's command animator an animation a delay after its key arrives,
// every time the key arrives. After a load in which the key was remembered it either plays once at start
// ("Alter On Init") or never reacts again, so a finished scene piece does not replay.
#pragma once

#include <string>

#include "engine/BaseComponent.h"
#include "engine/EventListener.h"
#include "engine/GenericEvent.h"

namespace R37
{
class CommandAnimationAsset;

class OnEventPlayAnimation : public BaseBehavior, public EventListener
{
public:
    OnEventPlayAnimation();
    ~OnEventPlayAnimation() override;

    // "Key", "Delay", "Alter On Init", "Animation", "Is Looping", "Is Running"
    void Read(Stream& stream) override;
    void Write(Stream& stream) override; // the same keys; no animation is written as "NULL"
    void Initialize() override;
    void Update(float dt) override;
    BaseComponent* Clone() const override;
    void DrawImGui() override;

    void OnGenericEvent(GenericEvent* event);

    std::string key;
    bool armed = false;
    float timer = 0.0f;
    bool alterOnInit = false; // with the key remembered: replay at start rather than fall silent
    float delay = 0.0f;       // the animation waits until the timer is above it, so at least one frame
    const CommandAnimationAsset* animation = nullptr; // not owned: the animation library's
    bool isLooping = false;   // given to the animator with the animation
    bool isRunning = true;    // given to the animator with the animation
    bool suppressed = false;  // the key was remembered without "Alter On Init": ignore it for good
};
}
