/*
 * Handles the trigger flag shared by every shape: it is read, written and edited here. Also holds
 * the default answer of no bounds, the widened-box helper the shapes use, and the start-up step
 * that caches the owner's Transform and Physics and makes this the owner's collider.
 */
#include "engine/BaseCollider.h"

#include <imgui.h>
#include <cmath>

#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Stream.h"
#include "engine/Transform.h"

namespace R37
{
bool BaseCollider::debugDraw = false;

namespace
{
// Relative margin: it grows with distance from the origin, where float spacing grows too.
const float kBoundsMargin = 1.0f / 65536.0f;
}

BaseCollider::BaseCollider(const BaseCollider& other) : BaseComponent(other), isTrigger(other.isTrigger) {}

BaseCollider::~BaseCollider() = default;

void BaseCollider::Read(Stream& stream)
{
    stream.Read("Is Trigger", isTrigger);
}

void BaseCollider::DrawImGui()
{
    ImGui::Checkbox("Is Trigger", &isTrigger);
}

void BaseCollider::Write(Stream& stream)
{
    stream.Write("Is Trigger", isTrigger);
}

bool BaseCollider::GetBounds(ColliderBounds&) const
{
    return false;
}

bool BaseCollider::BoundsAround(Vec2 center, float halfWidth, float halfHeight, ColliderBounds& bounds)
{
    // Widened by far more than the rounding of the shape tests, so a box never cuts off a touching pair.
    const float marginX = (std::fabs(center.x) + halfWidth) * kBoundsMargin;
    const float marginY = (std::fabs(center.y) + halfHeight) * kBoundsMargin;
    bounds = ColliderBounds{center.x - halfWidth - marginX, center.y - halfHeight - marginY,
                            center.x + halfWidth + marginX, center.y + halfHeight + marginY};
    return std::isfinite(bounds.minX) && std::isfinite(bounds.minY) && std::isfinite(bounds.maxX) &&
           std::isfinite(bounds.maxY);
}

void BaseCollider::Initialize()
{
    Object* object = GetOwner();
    // Without an owner the cached pointers stay null, and the shape tests and bounds then answer
    // false.
    if (!object)
        return;
    transform = object->GetComponent<Transform>();
    physics = object->GetComponent<Physics>();
    object->collider = this;
}
}
