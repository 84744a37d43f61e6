// BaseButton: one item of a menu. A menu is an ordinary object whose children are its items; one button
// of a menu is selected at a time. The selected button reads the input actions "UP", "DOWN", "LEFT",
// "RIGHT" and "INTERACT" each frame, hands the selection to the sibling named for the direction and,
// one update after "INTERACT", tells its effects (BaseButtonEffect components of the same object).
// There is no pointer input.
//
// States: unselected, pending (selected this frame, active from its next update) and active. The pending
// step is why one key press moves the selection exactly one step whatever order the buttons update in:
// the receiving button never reads the trigger that selected it.
#pragma once

#include <string>
#include <vector>

#include "engine/BaseComponent.h"
#include "engine/graphics/EffectCombo.h"

namespace R37
{
class BaseButtonEffect;
class SpriteSource;

class BaseButton : public BaseBehavior
{
public:
    BaseButton();
    // Combos copied for the copy as owner; the effects list starts empty and fills at Initialize.
    BaseButton(const BaseButton& other);
    ~BaseButton() override;

    BaseComponent* Clone() const override { return new BaseButton(*this); }
    // "Is Active", the four neighbour names, "Unselect Sprite", "Select Sprite", then the three combos.
    void Read(Stream& stream) override;
    // The same but the two looks.
    void Write(Stream& stream) override;
    // Finds the object's effects and shows the look of the starting state.
    void Initialize() override;
    void Update(float dt) override;
    void DrawImGui() override;

    // true: pending (active from the next update), plays "On Select", shows the selected look and tells the
    // effects. false: unselected at once, plays "On Unselect", shows the unselected look, tells the effects.
    void SetSelected(bool selected);

    bool isActive = false;
    bool selectPending = false;
    bool interactPending = false; // "INTERACT" seen while active; the effects hear of it next update
    std::string upButton;         // sibling object names; empty: no neighbour that way
    std::string downButton;
    std::string leftButton;
    std::string rightButton;
    // Not owned: the sprite-source library's. Toggle effects replace them at run time. Null shows nothing new.
    const SpriteSource* unselectSprite = nullptr;
    const SpriteSource* selectSprite = nullptr;
    EffectCombo onSelect{"On Select", this};
    EffectCombo onUnselect{"On Unselect", this};
    // Played once per effect told, so a button without effects never plays it.
    EffectCombo onInteract{"On Interact", this};
    std::vector<BaseButtonEffect*> effects; // not owned: components of the same object, in their order

private:
    // The sibling bearing the neighbour name picked by this frame's first triggered direction, or null.
    BaseButton* NeighbourForInput() const;
};
}
