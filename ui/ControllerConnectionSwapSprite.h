// ControllerConnectionSwapSprite: shows one picture on its object's sprite while a game controller is
// connected and another while none is, so prompts match the device in the player's hands. The choice is
// made every frame from what ControllerInputSystem found earlier in the same frame.
//
// Expects a Sprite (a UISprite counts) on its object; without one it disables itself at Initialize.
#pragma once

#include "engine/BaseComponent.h"

namespace R37
{
class Sprite;
class SpriteSource;

class ControllerConnectionSwapSprite : public BaseBehavior
{
public:
    ControllerConnectionSwapSprite();
    // Copies both pictures; the copy finds its own sprite at Initialize.
    ControllerConnectionSwapSprite(const ControllerConnectionSwapSprite& other);
    ~ControllerConnectionSwapSprite() override;

    BaseComponent* Clone() const override { return new ControllerConnectionSwapSprite(*this); }
    // "Connected Sprite", "Disconnected Sprite": sheet names; an absent key keeps its picture, "NULL" is none.
    void Read(Stream& stream) override;
    void Write(Stream& stream) override; // both names, "NULL" for none
    void Initialize() override;
    // Assigns every frame, no change detection: a null picture draws the sprite untextured.
    void Update(float dt) override;
    void DrawImGui() override;

    Sprite* sprite = nullptr;                          // not owned: the object's first Sprite
    const SpriteSource* connectedSprite = nullptr;     // not owned: the sprite-source library's
    const SpriteSource* disconnectedSprite = nullptr;  // not owned
};
}
