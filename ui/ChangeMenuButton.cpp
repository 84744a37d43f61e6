/*
 * Switches between sibling menus in two timed stages. A use arms the switch delay, and the switch
 * runs when that delay ends and arms a second countdown. That countdown then disables the menu
 * left behind.
 */
#include "ui/ChangeMenuButton.h"

#include "engine/Object.h"
#include "engine/Stream.h"
#include "ui/BaseButton.h"
#include "ui/MenuEffects.h"

namespace R37
{
ChangeMenuButton::ChangeMenuButton() : BaseButtonEffect("ChangeMenuButton") {}

ChangeMenuButton::~ChangeMenuButton() = default;

void ChangeMenuButton::Read(Stream& stream)
{
    stream.Read("Menu", menu);
    stream.Read("Delay", delay);
    stream.Read("Delay Disable", delayDisable);
}

void ChangeMenuButton::Write(Stream& stream)
{
    stream.Write("Menu", menu);
    stream.Write("Delay", delay);
    stream.Write("Delay Disable", delayDisable);
}

void ChangeMenuButton::OnInteract()
{
    delayTimer = delay;
}

void ChangeMenuButton::SwitchMenu()
{
    Object* object = GetOwner();
    Object* current = object ? object->parent : nullptr;
    if (!current)
        return;
    // The target is searched among the current menu's siblings through the current menu's parent.
    // A menu with no parent has no target.
    Object* target = current->parent ? current->parent->GetChild(menu) : nullptr;
    if (target)
    {
        for (Object* item : current->children)
            if (BaseButton* button = item->GetComponent<BaseButton>())
                button->SetSelected(false);
        // This is armed only when a target was found, so a missing target never disables the
        // current menu.
        disableTimer = delayDisable;
        target->enabled = true;
        // The first item that is a button takes the selection; every later one is cleared.
        bool selectedOne = false;
        for (Object* item : target->children)
        {
            BaseButton* button = item->GetComponent<BaseButton>();
            if (!button)
                continue;
            // Example: with target children Title, Start and Quit, where only Start and Quit are
            // buttons, Start is selected, Quit is unselected and Title is skipped.
            button->SetSelected(!selectedOne);
            selectedOne = true;
        }
        if (MenuEffects* effects = target->GetComponent<MenuEffects>())
            effects->inCombo.Play();
    }
    // Played even when the target is missing: the menu still answers the press.
    if (MenuEffects* effects = current->GetComponent<MenuEffects>())
        effects->outCombo.Play();
}

void ChangeMenuButton::Update(float dt)
{
    if (CountDownButtonDelay(delayTimer, dt))
        SwitchMenu();
    // With "Delay Disable" at 0, the switch just above arms a timer of 0 and this check fires in
    // the same update, disabling the old menu at once.
    if (CountDownButtonDelay(disableTimer, dt))
        if (Object* object = GetOwner(); object && object->parent)
            object->parent->enabled = false;
}
}
