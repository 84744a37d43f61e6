// ChangeMenuButton: moves the selection to a sibling menu. The button's object is an item of the current
// menu (its parent); after "Delay" the menu named "Menu" among the current menu's siblings is enabled
// and its first button selected, every button of the current menu is unselected, and the menus'
// MenuEffects play "In" and "Out". The menu being left is disabled "Delay Disable" seconds later, so its
// "Out" can still be seen.
#pragma once

#include <string>

#include "ui/BaseButtonEffect.h"

namespace R37
{
class ChangeMenuButton : public BaseButtonEffect
{
public:
    ChangeMenuButton();
    ~ChangeMenuButton() override;

    BaseComponent* Clone() const override { return new ChangeMenuButton(*this); }
    void Read(Stream& stream) override;  // "Menu", "Delay", "Delay Disable"
    void Write(Stream& stream) override; // the same
    // The menu switch when the delay ends, then the countdown that disables the menu left behind.
    void Update(float dt) override;
    void OnInteract() override;

    std::string menu;           // name of the target: a sibling of the current menu
    float delay = 0.0f;         // seconds from the use to the switch
    float delayTimer = -1.0f;   // -1: idle
    float delayDisable = 0.0f;  // seconds from the switch to disabling the menu left behind
    float disableTimer = -1.0f; // -1: idle

private:
    void SwitchMenu();
};
}
