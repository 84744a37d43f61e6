// Interactable: the base of everything the player can use by standing near it and pressing the
// interact action. It holds whether the thing can be used now and from how far, and every initialised
// interactable sits in one process-wide list that the player's interactor scans each frame.
// Derived classes override Interact; those that override Initialize must still call this one.
#pragma once

#include <string>
#include <vector>

#include "engine/BaseComponent.h"

namespace R37
{
class Interactable : public BaseBehavior
{
public:
    explicit Interactable(const std::string& name) : BaseBehavior(name) {}
    // A copy has both fields and is not in the list until it is initialised itself.
    Interactable(const Interactable& other) = default;
    ~Interactable() override; // leaves the list

    void Read(Stream& stream) override;  // "Is Interactable", "Distance"
    void Write(Stream& stream) override; // the same keys
    void Initialize() override;          // joins the end of the list; every call appends
    void DrawImGui() override;           // derived inspectors show these fields first

    // What using it does; nothing here.
    virtual void Interact() {}

    // Initialised and not yet destroyed, in the order of their Initialize calls. Not owned.
    static const std::vector<Interactable*>& LiveInteractables();

    bool interactable = true; // the player may use it now; derived classes clear and set it
    float distance = 1.0f;    // reach in world units: the player must be strictly closer than this
};
}
