// MenuEffects: the feedback of one menu object (the parent of the menu's items) as it is shown ("In")
// and left ("Out"). It plays nothing by itself: whoever shows or leaves the menu plays the combo, and
// this component only runs their cues every frame.
#pragma once

#include "engine/BaseComponent.h"
#include "engine/graphics/EffectCombo.h"

namespace R37
{
class MenuEffects : public BaseBehavior
{
public:
    MenuEffects();
    // Copies both combos for the copy as their owner.
    MenuEffects(const MenuEffects& other);
    ~MenuEffects() override;

    BaseComponent* Clone() const override { return new MenuEffects(*this); }
    void Read(Stream& stream) override;  // "In", then "Out"
    void Write(Stream& stream) override; // the same order
    void Update(float dt) override;      // "Out" first, then "In"
    void DrawImGui() override;

    EffectCombo inCombo{"In", this};
    EffectCombo outCombo{"Out", this};
};
}
