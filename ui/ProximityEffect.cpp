/*
 * ProximityEffect plays its combo on the update where the squared distance to the player first
 * drops below distance squared. isInArea then records that the player is inside, so the combo is
 * not replayed, and it clears once the player is at or beyond the edge.
 */
#include "ui/ProximityEffect.h"

#include <imgui.h>

#include "engine/Stream.h"
#include "gameplay/InspectorFields.h"
#include "ui/PlayerDistance.h"

namespace R37
{
ProximityEffect::ProximityEffect() : BaseBehavior("ProximityEffect") {}

ProximityEffect::ProximityEffect(const ProximityEffect& other)
    : BaseBehavior(other), distance(other.distance), effect(other.effect, this), isInArea(other.isInArea)
{
}

ProximityEffect::~ProximityEffect() = default;

void ProximityEffect::Read(Stream& stream)
{
    stream.Read("Distance", distance);
    effect.Read(stream);
}

void ProximityEffect::Write(Stream& stream)
{
    stream.Write("Distance", distance);
    effect.Write(stream);
}

void ProximityEffect::Update(float dt)
{
    effect.Update(dt);

    float squared = 0.0f;
    if (!SquaredDistanceToPlayer(GetOwner(), squared))
        return;
    // Example: with distance 2 the bound is 4. A player at squared distance 4 counts as outside,
    // so stepping in again later plays the combo again.
    if (distance * distance > squared)
    {
        if (!isInArea)
            effect.Play();
        isInArea = true;
    }
    else
        isInArea = false;
}

void ProximityEffect::DrawImGui()
{
    InspectorFloatField("Distance", distance);
    ImGui::Checkbox("In Area", &isInArea);
    effect.DrawImGui();
}
}
