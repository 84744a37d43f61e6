#include "engine/RectangleCollider.h"

#include <cmath>

#include <imgui.h>

#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Stream.h"
#include "engine/Transform.h"
#include "engine/graphics/GraphicsSystem.h"

namespace R37
{
namespace
{
// How far past touching a pushed box ends: half the overlap again, so it does not touch next frame.
const float kPushFactor = 1.51f;

struct Box
{
    Vec2 center;
    Vec2 size;
};

Box BoxOf(const Transform& transform, const RectangleCollider& collider)
{
    Vec2 world = transform.GetWorldTranslation(false, false);
    Vec2 scale = transform.GetWorldScale();
    return Box{Vec2{world.x + collider.translationOffset.x, world.y + collider.translationOffset.y},
               Vec2{collider.scaleOffset.x * scale.x, collider.scaleOffset.y * scale.y}};
}

// Touching edges overlap.
bool Overlaps(float centerA, float sizeA, float centerB, float sizeB)
{
    return centerA - sizeA / 2 <= centerB + sizeB / 2 && centerB - sizeB / 2 <= centerA + sizeA / 2;
}

float SignOf(float value)
{
    return value < 0.0f ? -1.0f : 1.0f;
}
}

RectangleCollider::RectangleCollider() : BaseCollider("RectangleCollider") {}

RectangleCollider::~RectangleCollider() = default;

void RectangleCollider::Read(Stream& stream)
{
    BaseCollider::Read(stream);
    stream.Read("Translation Offset", translationOffset);
    stream.Read("Scale Offset", scaleOffset);
}

void RectangleCollider::Write(Stream& stream)
{
    BaseCollider::Write(stream);
    stream.Write("Translation Offset", translationOffset);
    stream.Write("Scale Offset", scaleOffset);
}

bool RectangleCollider::IsColliding(BaseCollider* other)
{
    if (!other)
        return false;
    if (other->GetColliderType() != ColliderRectangle)
        return other->IsColliding(this);

    // The rectangle type is this class's alone.
    const RectangleCollider* otherRectangle = static_cast<const RectangleCollider*>(other);
    if (!GetOwner() || !other->GetOwner() || !transform || !other->transform)
        return false;
    // Something must move for two boxes to meet. Asking only the later object for Physics would make a
    // static wall solid or not depending on where it sorts in the draw order.
    if (!physics && !other->physics)
        return false;

    Box a = BoxOf(*transform, *this);
    Box b = BoxOf(*other->transform, *otherRectangle);
    // Quick rejection: farther apart than the two boxes' diagonals together.
    float dx = b.center.x - a.center.x, dy = b.center.y - a.center.y;
    float sx = a.size.x + b.size.x, sy = a.size.y + b.size.y;
    if (std::sqrt(dx * dx + dy * dy) > std::sqrt(sx * sx + sy * sy))
        return false;
    return Overlaps(a.center.x, a.size.x, b.center.x, b.size.x) &&
           Overlaps(a.center.y, a.size.y, b.center.y, b.size.y);
}

bool RectangleCollider::GetBounds(ColliderBounds& bounds) const
{
    if (!transform)
        return false;
    // The box test's own box; a negative size still adds to the other's.
    const Box box = BoxOf(*transform, *this);
    return BoundsAround(box.center, std::fabs(box.size.x) / 2, std::fabs(box.size.y) / 2, bounds);
}

void RectangleCollider::OnCollisionEnter(Object* other)
{
    PushOut(other);
}

void RectangleCollider::OnCollisionStay(Object* other)
{
    PushOut(other);
}

void RectangleCollider::PushOut(Object* other)
{
    if (isTrigger || !transform || !other)
        return;
    // A box pushes another box: the other's collider and what it cached at Initialize stand for
    // searching its components, which cost most of a crowded contact pass.
    const BaseCollider* otherFirstCollider = other->collider;
    Transform* otherTransform = nullptr;
    Physics* otherPhysics = nullptr;
    const RectangleCollider* otherRectangle = nullptr;
    if (otherFirstCollider && otherFirstCollider->GetColliderType() == ColliderRectangle)
    {
        otherTransform = otherFirstCollider->transform;
        otherPhysics = otherFirstCollider->physics;
        otherRectangle = static_cast<const RectangleCollider*>(otherFirstCollider);
    }
    else
    {
        otherFirstCollider = other->GetComponent<BaseCollider>();
        otherTransform = other->GetComponent<Transform>();
        otherPhysics = other->GetComponent<Physics>();
        // The push reads the other box's offsets; an object without a rectangle has no box to push.
        otherRectangle = other->GetComponent<RectangleCollider>();
    }
    if (otherFirstCollider && otherFirstCollider->isTrigger)
        return;
    if (!otherTransform || !otherPhysics || !otherRectangle)
        return;
    if (otherPhysics->velocity.x == 0.0f && otherPhysics->velocity.y == 0.0f)
        return;

    Box a = BoxOf(*transform, *this);
    Box b = BoxOf(*otherTransform, *otherRectangle);
    Vec2 u{b.center.x - a.center.x, b.center.y - a.center.y};
    Vec2 halfSum{(a.size.x + b.size.x) / 2, (a.size.y + b.size.y) / 2};
    Vec2 push;
    // The boxes' aspect decides which face was hit.
    if (std::fabs(u.x) * (a.size.y + b.size.y) / (a.size.x + b.size.x) >= std::fabs(u.y))
    {
        if (std::fabs(u.x) >= halfSum.x)
            return;
        push.x = (halfSum.x - std::fabs(u.x)) * SignOf(u.x);
        otherPhysics->velocity.x = 0.0f;
        otherPhysics->acceleration.x = 0.0f;
    }
    else
    {
        if (std::fabs(u.y) >= halfSum.y)
            return;
        push.y = (halfSum.y - std::fabs(u.y)) * SignOf(u.y);
        otherPhysics->velocity.y = 0.0f;
        otherPhysics->acceleration.y = 0.0f;
    }

    const Vec2 before = otherTransform->translation;
    const Vec2 worldBefore = otherTransform->GetWorldTranslation(false, false);
    const Transform* parent = otherTransform->GetParentTransform();
    if (!parent)
    {
        otherTransform->translation =
            Vec2{worldBefore.x + kPushFactor * push.x, worldBefore.y + kPushFactor * push.y};
    }
    else
    {
        // A child's translation is local: move it by the push as its parent's scale sees it.
        Vec2 parentScale = parent->GetWorldScale();
        if (parentScale.x != 0.0f)
            otherTransform->translation.x += kPushFactor * push.x / parentScale.x;
        if (parentScale.y != 0.0f)
            otherTransform->translation.y += kPushFactor * push.y / parentScale.y;
    }
    otherTransform->isDirty = true;
    // A push is part of the box's motion this frame: the wall grid walks its step through it.
    otherPhysics->FollowResponse(before, worldBefore);
}

void RectangleCollider::Render()
{
    if (!debugDraw || !transform)
        return;
    GraphicsSystem* graphics = GraphicsSystem::ForDebugDrawing();
    if (!graphics)
        return;
    Box box = BoxOf(*transform, *this);
    graphics->DrawRectangle(box.center, box.size, 0.0f);
}

void RectangleCollider::DrawImGui()
{
    BaseCollider::DrawImGui();
    // The labels' spelling is what the editor has always shown.
    ImGui::InputFloat2("Translation Offest", &translationOffset.x, "%.3f");
    ImGui::InputFloat2("Scale Offest", &scaleOffset.x, "%.3f");
}
}
