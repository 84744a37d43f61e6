// BaseButtonEffect: what a menu item does. Effects sit on the same object as a BaseButton, which finds
// them when it starts and tells them, in component order, when the item is selected, unselected or used.
// The base does nothing on any of the three; it has no prototype, data names only the derived effects.
// Also the small helpers the effects share: the delayed-action countdown, looks read by name and shown
// on a sprite.
#pragma once

#include <string>

#include "engine/BaseComponent.h"

namespace R37
{
class Object;
class SpriteSource;
class Stream;

class BaseButtonEffect : public BaseBehavior
{
public:
    // Each derived effect passes its own class name, which is its component name.
    explicit BaseButtonEffect(const std::string& componentName) : BaseBehavior(componentName) {}
    ~BaseButtonEffect() override;

    BaseComponent* Clone() const override { return new BaseButtonEffect(*this); }

    // The owning button has just been selected.
    virtual void OnSelect() {}
    // The owning button has just been unselected.
    virtual void OnUnselect() {}
    // The owning button has been used.
    virtual void OnInteract() {}
};

// A delayed action's countdown: -1 exactly is idle, a use sets it to the delay. Returns true in the
// update that finds it at 0 or below, and goes back to idle then.
bool CountDownButtonDelay(float& delayTimer, float dt);

// A look named under key: the sheet from the sprite-source library, null when it fails to load or the
// name is "NULL" or empty. An absent key leaves look as it is.
void ReadLook(Stream& stream, const std::string& key, const SpriteSource*& look);

// The object's first Sprite (a UISprite is one) takes look; a null look or a missing sprite changes nothing.
void ShowLook(Object* object, const SpriteSource* look);
}
