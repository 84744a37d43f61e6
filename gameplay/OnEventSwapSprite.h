// OnEventSwapSprite: gives its object's sprite another picture a delay after its key arrives. With
// "Save System", a load in which the key was remembered starts the object with the new picture.
#pragma once

#include <string>

#include "engine/BaseComponent.h"
#include "engine/EventListener.h"
#include "engine/GenericEvent.h"

namespace R37
{
class SpriteSource;

class OnEventSwapSprite : public BaseBehavior, public EventListener
{
public:
    OnEventSwapSprite();
    ~OnEventSwapSprite() override;

    void Read(Stream& stream) override;  // "Save System", "Key", "Delay", "Sprite"
    void Write(Stream& stream) override; // "Save System", "Key", "Delay", "Sprite" ("NULL" for none)
    void Initialize() override;
    void Update(float dt) override;
    BaseComponent* Clone() const override;
    void DrawImGui() override;

    void OnGenericEvent(GenericEvent* event);

    bool saveSystem = false; // restore the swap after a load
    std::string key;
    bool armed = false;
    float timer = 0.0f;
    float delay = 0.0f; // the swap waits until the timer is above it, so at least one frame
    const SpriteSource* sprite = nullptr; // not owned: the sprite-source library's; null swaps nothing

private:
    void Swap();
};
}
