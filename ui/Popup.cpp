/*
 * Popup switches its components with hysteresis. Each update measures the squared distance to the
 * player, then compares it with the squared deactivate distance while isActive is set, and with
 * the squared activate distance otherwise. Only a crossing toggles the listed components, plays
 * the matching combo and flips isActive. Initialize starts with the components off, which matches
 * isActive starting false.
 */
#include "ui/Popup.h"

#include <imgui.h>

#include "engine/Object.h"
#include "engine/Stream.h"
#include "gameplay/InspectorFields.h"
#include "ui/PlayerDistance.h"

namespace R37
{
Popup::Popup() : BaseBehavior("Popup") {}

Popup::Popup(const Popup& other)
    : BaseBehavior(other), isActive(other.isActive), activateDistance(other.activateDistance),
      deactivateDistance(other.deactivateDistance), components(other.components),
      onActivate(other.onActivate, this), onDeactivate(other.onDeactivate, this)
{
}

Popup::~Popup() = default;

void Popup::Read(Stream& stream)
{
    stream.Read("Activate Distance", activateDistance);
    stream.Read("Deactivate Distance", deactivateDistance);
    stream.Read("Components", components);
    onActivate.Read(stream);
    onDeactivate.Read(stream);
}

void Popup::Write(Stream& stream)
{
    stream.Write("Activate Distance", activateDistance);
    stream.Write("Deactivate Distance", deactivateDistance);
    stream.Write("Components", components);
    onActivate.Write(stream);
    onDeactivate.Write(stream);
}

void Popup::Initialize()
{
    SetComponentsEnabled(false);
}

void Popup::SetComponentsEnabled(bool on)
{
    Object* object = GetOwner();
    if (!object)
        return;
    // Names that match no component on the object are skipped, and nothing reports them.
    for (const std::string& componentName : components)
        if (BaseComponent* component = object->GetComponent(componentName))
            component->enabled = on;
}

void Popup::Update(float dt)
{
    // The combos advance even when no player is found, so an effect already playing still
    // finishes.
    onActivate.Update(dt);
    onDeactivate.Update(dt);

    float squared = 0.0f;
    if (!SquaredDistanceToPlayer(GetOwner(), squared))
        return;
    // Squares are compared, so no square root is taken. Example: with activate 3 and deactivate 5,
    // the popup opens below 9 and shuts only above 25, so anywhere from 3 to 5 units away it keeps
    // its current state.
    if (isActive)
    {
        if (squared > deactivateDistance * deactivateDistance)
        {
            SetComponentsEnabled(false);
            onDeactivate.Play();
            isActive = false;
        }
    }
    else if (squared < activateDistance * activateDistance)
    {
        SetComponentsEnabled(true);
        onActivate.Play();
        isActive = true;
    }
}

void Popup::DrawImGui()
{
    InspectorFloatField("Popup Distance", activateDistance);
    ImGui::Checkbox("Is Active", &isActive);
    for (size_t i = 0; i < components.size(); ++i)
        ImGui::Text("%2.i. %s", static_cast<int>(i + 1), components[i].c_str());
    onActivate.DrawImGui();
    onDeactivate.DrawImGui();
}
}
