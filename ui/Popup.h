// Popup: switches some components of its own object on while the player is near (a hint bubble over a
// sign) and off again when the player has moved away. The two distances differ so that it does not
// flicker at the edge; each switch plays its combo. The player is the object named "Player" in the same
// object manager, looked up every update; distances are between the two objects' first Transforms.
#pragma once

#include <string>
#include <vector>

#include "engine/BaseComponent.h"
#include "engine/graphics/EffectCombo.h"

namespace R37
{
class Popup : public BaseBehavior
{
public:
    Popup();
    // Copies every field; the combos get the copy as their owner.
    Popup(const Popup& other);
    ~Popup() override;

    BaseComponent* Clone() const override { return new Popup(*this); }
    // "Activate Distance", "Deactivate Distance", "Components", "On Activate", "On Deactivate".
    void Read(Stream& stream) override;
    void Write(Stream& stream) override; // the same, in that order
    void Initialize() override;          // switches the listed components off
    void Update(float dt) override;
    void DrawImGui() override;

    bool isActive = false;
    float activateDistance = 0.0f;   // the player strictly closer switches on
    float deactivateDistance = 0.0f; // the player strictly farther switches off
    std::vector<std::string> components; // component names on this object; the first of each name
    EffectCombo onActivate{"On Activate", this};
    EffectCombo onDeactivate{"On Deactivate", this};

private:
    void SetComponentsEnabled(bool on);
};
}
