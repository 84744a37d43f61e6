// GoalGuide: the arrow that leads the player to the current goal's station once every item of the goal
// is gathered. Far from the station it circles the player on an ellipse, turned towards the station;
// close by it stands between the two, a little short of the station. While something is still short
// the arrow is hidden.
//
// Expects its object to carry a Transform (moved and turned) and a Sprite (shown and hidden). Without
// the Sprite the arrow still moves; without a Transform on the guide, the player or the station nothing
// moves and the arrow keeps its last state.
#pragma once

#include "engine/BaseComponent.h"
#include "engine/MathTypes.h"

namespace R37
{
class GoalGuide : public BaseBehavior
{
public:
    GoalGuide();
    ~GoalGuide() override;

    BaseComponent* Clone() const override { return new GoalGuide(*this); }
    // "Ellipse Scale", "Goal Prioritize Distance", "Goal Render Distance".
    void Read(Stream& stream) override;
    void Write(Stream& stream) override;
    void Update(float dt) override;
    void DrawImGui() override;

    Vec2 ellipseScale{2.0f, 2.0f};  // half-axes of the circle around the player, world units
    float prioritizeDistance = 1.0f; // this close to the station, the arrow moves to the station
    float renderDistance = 1.0f;     // how far short of the station it then stands
};
}
