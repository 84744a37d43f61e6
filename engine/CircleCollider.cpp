#include "engine/CircleCollider.h"

#include <cmath>

#include <imgui.h>

#include "engine/EngineCore.h"
#include "engine/Stream.h"
#include "engine/Transform.h"
#include "engine/graphics/GraphicsSystem.h"

namespace R37
{
CircleCollider::CircleCollider() : BaseCollider("CircleCollider") {}

CircleCollider::~CircleCollider() = default;

void CircleCollider::Read(Stream& stream)
{
    BaseCollider::Read(stream);
    stream.Read("Radius", radius);
}

void CircleCollider::Write(Stream& stream)
{
    BaseCollider::Write(stream);
    stream.Write("Radius", radius);
}

bool CircleCollider::IsColliding(BaseCollider* other)
{
    if (!other)
        return false;
    switch (other->GetColliderType())
    {
    case ColliderRectangle:
        return false;
    case ColliderCircle:
    {
        if (!transform || !other->transform)
            return false;
        Vec2 a = transform->GetWorldTranslation(false, false);
        Vec2 b = other->transform->GetWorldTranslation(false, false);
        return radius + other->GetRadius() >= std::hypot(b.x - a.x, b.y - a.y);
    }
    default:
        return other->IsColliding(this);
    }
}

bool CircleCollider::GetBounds(ColliderBounds& bounds) const
{
    if (!transform)
        return false;
    // The radius's size: a negative one still adds to the other's in the test.
    const float reach = std::fabs(radius);
    return BoundsAround(transform->GetWorldTranslation(false, false), reach, reach, bounds);
}

void CircleCollider::Render()
{
    if (!debugDraw || !transform)
        return;
    GraphicsSystem* graphics = GraphicsSystem::ForDebugDrawing();
    if (!graphics)
        return;
    graphics->DrawCircle(transform->GetWorldTranslation(false, false), radius);
}

void CircleCollider::DrawImGui()
{
    BaseCollider::DrawImGui();
    ImGui::InputFloat("Radius", &radius, 0.0f, 0.0f, "%.3f");
}
}
