/*
 * Saves radius and speed. Initialize records the centre once, and Update advances an elapsed clock
 * and places the owner at angle elapsed × speed on the circle around that centre. It writes the
 * translation directly and marks the transform dirty.
 */
#include "editor/DemoMovement.h"

#include <cmath>

#include <imgui.h>

#include "engine/Object.h"
#include "engine/Stream.h"
#include "engine/Transform.h"
#include "gameplay/InspectorFields.h"

namespace R37
{
DemoMovement::DemoMovement() : BaseBehavior("DemoMovement") {}

DemoMovement::~DemoMovement() = default;

BaseComponent* DemoMovement::Clone() const
{
    return new DemoMovement(*this);
}

void DemoMovement::Read(Stream& stream)
{
    stream.Read("Radius", radius);
    stream.Read("Speed", speed);
}

void DemoMovement::Write(Stream& stream)
{
    stream.Write("Radius", radius);
    stream.Write("Speed", speed);
}

void DemoMovement::Initialize()
{
    Object* object = GetOwner();
    if (Transform* transform = object ? object->GetComponent<Transform>() : nullptr)
        center = transform->GetWorldTranslation(false, false);
}

void DemoMovement::Update(float dt)
{
    // The clock runs even when there is no transform, so the angle keeps counting while one is
    // absent.
    elapsed += dt;
    Object* object = GetOwner();
    Transform* transform = object ? object->GetComponent<Transform>() : nullptr;
    if (!transform)
        return;
    // Example: speed 1 and 1.5708 s elapsed give an angle of about π/2, so with radius 2 the
    // object sits at center + (0, 2).
    const float angle = elapsed * speed;
    // The world position read at start is written back as the local translation.
    transform->translation = Vec2{center.x + std::cos(angle) * radius, center.y + std::sin(angle) * radius};
    transform->isDirty = true;
}

void DemoMovement::DrawImGui()
{
    // Editing the centre here moves the circle at once, because Update reads center on every call.
    ImGui::InputFloat2("Center Position", &center.x, "%.3f");
    InspectorFloatField("Radius", radius);
    InspectorFloatField("Speed", speed);
}
}
