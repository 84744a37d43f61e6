#include "engine/BaseCollider.h"

#include <imgui.h>

#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Stream.h"
#include "engine/Transform.h"

namespace R37
{
bool BaseCollider::debugDraw = false;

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

void BaseCollider::Initialize()
{
    Object* object = GetOwner();
    if (!object)
        return;
    transform = object->GetComponent<Transform>();
    physics = object->GetComponent<Physics>();
    object->collider = this;
}
}
