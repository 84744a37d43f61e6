// PauseMenu: the root of the pause screen, whose children are its menus (one named "MainMenu"). It turns
// the action "PAUSE" into the game-wide "Pause" or, while paused, "UnpauseMenu"; it opens "MainMenu" on
// "Pause", plays the showing menu's "Out" on "UnpauseMenu" and sends "Unpause" after "Disable Delay",
// and hides every menu on "Unpause" from anyone. While it exists, losing the window's focus pauses.
// The game itself stops and resumes through the other listeners of "Pause" and "Unpause".
#pragma once

#include "engine/BaseComponent.h"
#include "engine/EventListener.h"

namespace R37
{
class GenericEvent;

class PauseMenu : public BaseBehavior, public EventListener
{
public:
    PauseMenu();
    ~PauseMenu() override;

    BaseComponent* Clone() const override { return new PauseMenu(*this); }
    void Read(Stream& stream) override;  // "Disable Delay"
    void Write(Stream& stream) override; // "Disable Delay"
    // Asks the window for focus-loss pauses, listens, then sends "Pause" or "Unpause" by its state.
    void Initialize() override;
    void Update(float dt) override;
    void Exit() override; // focus loss stops pausing

    // Also receives what this component sends itself.
    void OnPauseEvent(GenericEvent* event);

    float disableDelay = 0.0f;  // seconds from "UnpauseMenu" to the "Unpause" sent here
    float disableTimer = -1.0f; // exactly -1: idle
    bool paused = false;        // the pause screen is open

private:
    void Send(const char* eventName);
    void Open();
};
}
