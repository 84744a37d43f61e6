/*
 * Saves the rate and the bounds. On Update it reads the world scale and flips the sign of the
 * stored rate when the x scale leaves the range. It then writes both axes back, each stepped by
 * the same signed amount.
 */
#include "editor/DemoScale.h"

#include <algorithm>

#include <imgui.h>

#include "engine/Object.h"
#include "engine/Stream.h"
#include "engine/Transform.h"
#include "gameplay/InspectorFields.h"

namespace R37
{
DemoScale::DemoScale() : BaseBehavior("DemoScale") {}

DemoScale::~DemoScale() = default;

BaseComponent* DemoScale::Clone() const
{
    return new DemoScale(*this);
}

void DemoScale::Read(Stream& stream)
{
    stream.Read("Speed", speed);
    // Reset here so a freshly read rate starts out growing; reading Bounds afterwards does not
    // change it.
    currentSpeed = speed;
    stream.Read("Bounds", bounds);
}

void DemoScale::Write(Stream& stream)
{
    stream.Write("Speed", speed);
    stream.Write("Bounds", bounds);
}

void DemoScale::Update(float dt)
{
    Object* object = GetOwner();
    Transform* transform = object ? object->GetComponent<Transform>() : nullptr;
    if (!transform)
        return;
    const Vec2 scale = transform->GetWorldScale();
    // Example: bounds (2, 0.5) and speed 1. An x scale of 2.1 is above the larger bound 2, so the
    // rate becomes −1; while x stays between 0.5 and 2 the previous rate is kept.
    if (scale.x < std::min(bounds.x, bounds.y))
        currentSpeed = speed;
    else if (scale.x > std::max(bounds.x, bounds.y))
        currentSpeed = -speed;
    // Both axes take the same step, so a non-square scale keeps the same gap between x and y.
    transform->scale = Vec2{scale.x + currentSpeed * dt, scale.y + currentSpeed * dt};
    transform->isDirty = true;
}

void DemoScale::DrawImGui()
{
    InspectorFloatField("Speed", speed);
    ImGui::InputFloat2("Bounds", &bounds.x, "%.3f");
}
}
