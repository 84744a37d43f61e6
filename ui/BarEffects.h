// BarEffects: the feedback of one goal bar, held on the bar's archetype. It plays nothing by itself:
// the goal panel plays "Finish" when the bar fills; the bar's own update runs the combo's cues.
#pragma once

#include "engine/BaseComponent.h"
#include "engine/graphics/EffectCombo.h"

namespace R37
{
class BarEffects : public BaseBehavior
{
public:
    BarEffects();
    // The combo is copied for the copy, its new owner.
    BarEffects(const BarEffects& other);
    ~BarEffects() override;

    BaseComponent* Clone() const override { return new BarEffects(*this); }
    void Read(Stream& stream) override { finishCombo.Read(stream); }
    void Write(Stream& stream) override { finishCombo.Write(stream); }
    void Update(float dt) override { finishCombo.Update(dt); }
    void DrawImGui() override { finishCombo.DrawImGui(); }

    EffectCombo finishCombo{"Finish", this};
};
}
