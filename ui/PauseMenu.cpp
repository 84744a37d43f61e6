/*
 * Keeps the pause state of the pause screen. Update turns the "PAUSE" action into events.
 * OnPauseEvent reacts to every "Pause", "UnpauseMenu" and "Unpause", including the ones this
 * component sends, and Open shows "MainMenu". Closing takes two steps: "UnpauseMenu" plays the out
 * combo and starts disableTimer, and Update later sends "Unpause", which hides the menus.
 * Initialize and Exit turn the platform's pause on focus loss on and off.
 */
#include "ui/PauseMenu.h"

#include "engine/AliasSystem.h"
#include "engine/EngineCore.h"
#include "engine/EventSystem.h"
#include "engine/GenericEvent.h"
#include "engine/Object.h"
#include "engine/PlatformSystem.h"
#include "engine/Stream.h"
#include "ui/BaseButton.h"
#include "ui/MenuEffects.h"

namespace R37
{
PauseMenu::PauseMenu() : BaseBehavior("PauseMenu") {}

PauseMenu::~PauseMenu() = default;

void PauseMenu::Read(Stream& stream)
{
    stream.Read("Disable Delay", disableDelay);
}

void PauseMenu::Write(Stream& stream)
{
    stream.Write("Disable Delay", disableDelay);
}

void PauseMenu::Initialize()
{
    if (PlatformSystem* platform = EngineCore::GetInstance().GetSystem<PlatformSystem>())
        platform->pauseOnFocusLoss = true;
    // Listening before the first Send lets this component receive its own starting event.
    AddListener(nullptr, &PauseMenu::OnPauseEvent);
    // At start this resumes every listener and hides the menus through our own handler.
    Send(paused ? "Pause" : "Unpause");
}

void PauseMenu::Update(float dt)
{
    AliasSystem* aliases = EngineCore::GetInstance().GetSystem<AliasSystem>();
    if (aliases && aliases->IsAliasTriggered("PAUSE"))
        Send(paused ? "UnpauseMenu" : "Pause");

    // The decrease comes first, so a delay of 0 unpauses in the update that closed the menu.
    if (disableTimer != -1.0f)
    {
        disableTimer -= dt;
        if (disableTimer <= 0.0f)
        {
            // Back to exactly -1 first, since the idle check compares against that value.
            disableTimer = -1.0f;
            Send("Unpause");
        }
    }
}

void PauseMenu::Exit()
{
    if (PlatformSystem* platform = EngineCore::GetInstance().GetSystem<PlatformSystem>())
        platform->pauseOnFocusLoss = false;
}

void PauseMenu::Send(const char* eventName)
{
    EventSystem* events = EngineCore::GetInstance().GetSystem<EventSystem>();
    if (!events)
        return;
    GenericEvent event(eventName, this);
    events->Send(&event);
}

void PauseMenu::OnPauseEvent(GenericEvent* event)
{
    Object* root = GetOwner();
    if (event->name == "UnpauseMenu")
    {
        paused = false;
        // Starts the countdown Update checks; a second "UnpauseMenu" restarts it from the full
        // delay.
        disableTimer = disableDelay;
        // The menu on show says goodbye; the menus stay up until the countdown's "Unpause".
        if (!root)
            return;
        // Only the first enabled child is considered; if it has no MenuEffects, nothing plays.
        for (Object* menu : root->children)
        {
            if (!menu->IsEnabled())
                continue;
            if (MenuEffects* effects = menu->GetComponent<MenuEffects>())
                effects->outCombo.Play();
            break;
        }
    }
    else if (event->name == "Unpause")
    {
        paused = false;
        if (root)
            for (Object* menu : root->children)
                menu->enabled = false;
    }
    else if (event->name == "Pause")
    {
        // A repeated "Pause" neither reopens the menu nor resets the selection.
        if (paused)
            return;
        paused = true;
        Open();
    }
}

void PauseMenu::Open()
{
    Object* root = GetOwner();
    Object* mainMenu = root ? root->GetChild("MainMenu") : nullptr;
    if (!mainMenu)
        return;
    mainMenu->enabled = true;
    // The first item with a button takes the selection; every later one lets it go.
    bool selected = false;
    for (Object* item : mainMenu->children)
    {
        BaseButton* button = item->GetComponent<BaseButton>();
        if (!button)
            continue;
        // With buttons on items 0 and 2, item 0 is selected and item 2 deselected; items without a
        // button are skipped.
        button->SetSelected(!selected);
        selected = true;
    }
    if (MenuEffects* effects = mainMenu->GetComponent<MenuEffects>())
        effects->inCombo.Play();
}
}
