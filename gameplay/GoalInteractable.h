// GoalInteractable: a goal station. Used with every item of its goal in hand, it takes the items, sends
// its goal key as a GenericEvent, plays its completion effects and closes; used short of anything, it
// plays its not-complete effects and takes nothing. A station marked as the main goal publishes its goal
// to GoalSystem every frame it updates, delivered or not.
#pragma once

#include "engine/graphics/EffectCombo.h"
#include "gameplay/GoalSystem.h"
#include "gameplay/Interactable.h"

namespace R37
{
class GoalInteractable : public Interactable
{
public:
    GoalInteractable();
    // Every field; the combos are re-owned by the copy.
    GoalInteractable(const GoalInteractable& other);
    ~GoalInteractable() override;

    BaseComponent* Clone() const override { return new GoalInteractable(*this); }
    // The base's keys, "Main Goal", "Goal Key", "Sub Goals" (appended), "On Not Complete", "On Complete".
    void Read(Stream& stream) override;
    void Write(Stream& stream) override; // the same, in the same order
    void Initialize() override;          // joins the live list; the goal's target becomes this object
    void Update(float dt) override;
    // Hands the goal on without its target when this station owns the current goal. Safe after
    // GoalSystem is gone: it exits before the scene deletes its objects.
    void Exit() override;
    void DrawImGui() override;

    void Interact() override;

    bool mainGoal = false;
    Goal goal;
    EffectCombo onNotComplete{"On Not Complete", this};
    EffectCombo onComplete{"On Complete", this};
};
}
