// ProximityEffect: plays its combo each time the player steps into the circle of "Distance" around its
// object, never while the player stays inside. The player is the object named "Player" in the same
// object manager, looked up every update; the circle is measured between the first Transforms.
#pragma once

#include "engine/BaseComponent.h"
#include "engine/graphics/EffectCombo.h"

namespace R37
{
class ProximityEffect : public BaseBehavior
{
public:
    ProximityEffect();
    // Copies every field; the combo gets the copy as its owner.
    ProximityEffect(const ProximityEffect& other);
    ~ProximityEffect() override;

    BaseComponent* Clone() const override { return new ProximityEffect(*this); }
    void Read(Stream& stream) override;  // "Distance", then "Effect"
    void Write(Stream& stream) override; // the same
    // Without a player or either Transform nothing is measured and the area state stays.
    void Update(float dt) override;
    void DrawImGui() override;

    float distance = 0.0f;
    EffectCombo effect{"Effect", this};
    bool isInArea = false;
};
}
