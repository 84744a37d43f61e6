#include "engine/CircleCollider.h"

#include <cmath>

#include <imgui.h>

#include "engine/EngineCore.h"
#include "engine/Stream.h"
#include "engine/Transform.h"
#include "engine/graphics/GraphicsSystem.h"

namespace R37
{
namespace
{
// reach >= std::hypot(dx, dy), with the distance rounded to float as std::hypot gives it. The squares in
// double settle every case but those within a millionth of the edge (std::hypot is off by an ulp at most,
// a few ten-millionths), which std::hypot itself settles; it costs a library call a test otherwise.
bool Reaches(float reach, float dx, float dy)
{
    const double squared = static_cast<double>(dx) * dx + static_cast<double>(dy) * dy;
    const double limit = static_cast<double>(reach) * reach;
    if (reach > 0.0f && std::isfinite(squared) && std::isfinite(limit))
    {
        if (squared < limit * (1.0 - 1.0e-6))
            return true;
        if (squared > limit * (1.0 + 1.0e-6))
            return false;
    }
    return reach >= std::hypot(dx, dy);
}
}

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
        return Reaches(radius + other->GetRadius(), b.x - a.x, b.y - a.y);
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
