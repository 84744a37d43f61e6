// PlayerInteractor: lets the player use the nearest usable interactable within its reach. Every frame it
// scans the live-interactable list, shows a marker object (the signifier) above the chosen one and, when
// "INTERACT" is pressed, calls its Interact, then waits out a delay before anything can be used again.
#pragma once

#include <string>

#include "engine/BaseComponent.h"
#include "engine/EventListener.h"
#include "engine/MathTypes.h"

namespace R37
{
class GenericEvent;
class Interactable;
class Object;

class PlayerInteractor : public BaseBehavior, public EventListener
{
public:
    PlayerInteractor();
    ~PlayerInteractor() override;

    BaseComponent* Clone() const override { return new PlayerInteractor(*this); }
    void Read(Stream& stream) override;  // "Interact Delay", "Interact Signifier Object"
    void Write(Stream& stream) override; // the same keys, in that order
    // Listens for pauses and makes the signifier in the player's own object manager.
    void Initialize() override;
    void Update(float dt) override;
    void DrawImGui() override;

    void OnPauseEvent(GenericEvent* event);

    // The nearest usable interactable strictly within its own distance of `from`; the earliest in the
    // list on a tie; null when none.
    static Interactable* ChooseInteractable(Vec2 from);

    bool paused = false;
    std::string signifierArchetype;  // "Interact Signifier Object"
    Object* signifier = nullptr;     // owned by the scene's object manager; null when it could not be made
    Object* playerObject = nullptr;  // this component's object, cached at Initialize
    Vec2 playerPosition;             // world position at the last scan
    float interactDelay = 0.0f;      // seconds after an interaction during which nothing can be used
    float delayTimer = 0.0f;         // not clamped: keeps falling below 0 while nothing happens

private:
    void PlaceSignifier(const Interactable& chosen);
};
}
