/*
 * Saves and edits one colour. The enter and exit callbacks trade the owner's sprite colour for it
 * and then back, keeping the earlier colour in savedColor between the two calls. The other object
 * is never looked at.
 */
#include "editor/DemoCollision.h"

#include <imgui.h>

#include "engine/Object.h"
#include "engine/Stream.h"
#include "engine/graphics/Sprite.h"

namespace R37
{
DemoCollision::DemoCollision() : BaseBehavior("DemoCollision") {}

DemoCollision::~DemoCollision() = default;

BaseComponent* DemoCollision::Clone() const
{
    return new DemoCollision(*this);
}

void DemoCollision::Read(Stream& stream)
{
    stream.Read("Colliding Color", collidingColor);
}

void DemoCollision::Write(Stream& stream)
{
    stream.Write("Colliding Color", collidingColor);
}

void DemoCollision::OnCollisionEnter(Object*)
{
    Object* object = GetOwner();
    if (Sprite* sprite = object ? object->GetComponent<Sprite>() : nullptr)
    {
        // Saved before it is overwritten so the exit callback has something to restore; with no
        // sprite, nothing is saved.
        savedColor = sprite->color;
        sprite->color = collidingColor;
    }
}

void DemoCollision::OnCollisionExit(Object*)
{
    Object* object = GetOwner();
    if (Sprite* sprite = object ? object->GetComponent<Sprite>() : nullptr)
        sprite->color = savedColor;
}

void DemoCollision::DrawImGui()
{
    // InputFloat4 edits four consecutive floats, starting at r.
    ImGui::InputFloat4("Colliding Color", &collidingColor.r, "%.3f");
}
}
