/*
 * Runs one menu item's selection states. SetSelected moves a button between unselected, pending
 * and active, playing a combo, swapping the look and telling its effects. Update promotes pending
 * to active, hands the selection to a sibling named for a direction and passes a use on to the
 * effects one update after it is seen. Neighbours are found by name under the shared parent, so
 * menus are wired only through data.
 */
#include "ui/BaseButton.h"

#include <imgui.h>

#include "engine/AliasSystem.h"
#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/Stream.h"
#include "ui/BaseButtonEffect.h"

namespace R37
{
BaseButton::BaseButton() : BaseBehavior("BaseButton") {}

// The pending flags are copied as well, so a clone keeps a half-finished selection or use. The
// combos take the copy as their owner.
BaseButton::BaseButton(const BaseButton& other)
    : BaseBehavior(other), isActive(other.isActive), selectPending(other.selectPending),
      interactPending(other.interactPending), upButton(other.upButton), downButton(other.downButton),
      leftButton(other.leftButton), rightButton(other.rightButton), unselectSprite(other.unselectSprite),
      selectSprite(other.selectSprite), onSelect(other.onSelect, this), onUnselect(other.onUnselect, this),
      onInteract(other.onInteract, this)
{
}

BaseButton::~BaseButton() = default;

void BaseButton::Read(Stream& stream)
{
    stream.Read("Is Active", isActive);
    stream.Read("Up Button", upButton);
    stream.Read("Down Button", downButton);
    stream.Read("Left Button", leftButton);
    stream.Read("Right Button", rightButton);
    ReadLook(stream, "Unselect Sprite", unselectSprite);
    ReadLook(stream, "Select Sprite", selectSprite);
    onSelect.Read(stream);
    onUnselect.Read(stream);
    onInteract.Read(stream);
}

void BaseButton::Write(Stream& stream)
{
    stream.Write("Is Active", isActive);
    stream.Write("Up Button", upButton);
    stream.Write("Down Button", downButton);
    stream.Write("Left Button", leftButton);
    stream.Write("Right Button", rightButton);
    onSelect.Write(stream);
    onUnselect.Write(stream);
    onInteract.Write(stream);
}

void BaseButton::Initialize()
{
    Object* object = GetOwner();
    if (!object)
        return;
    // Not cleared first: a second Initialize of the same object would list its effects twice.
    for (BaseComponent* component : object->components)
        if (auto* effect = dynamic_cast<BaseButtonEffect*>(component))
            effects.push_back(effect);
    // A button that starts active skips the pending step and plays its select combo at once.
    if (isActive)
    {
        onSelect.Play();
        ShowLook(object, selectSprite);
    }
    else
    {
        ShowLook(object, unselectSprite);
    }
}

void BaseButton::SetSelected(bool selected)
{
    if (selected)
    {
        // This only marks the button pending, not active. Its next update turns it active and
        // returns, so it first reads input in the update after that.
        selectPending = true;
        onSelect.Play();
        ShowLook(GetOwner(), selectSprite);
        for (BaseButtonEffect* effect : effects)
            effect->OnSelect();
    }
    else
    {
        // Unselecting takes effect at once, unlike selecting.
        isActive = false;
        onUnselect.Play();
        ShowLook(GetOwner(), unselectSprite);
        for (BaseButtonEffect* effect : effects)
            effect->OnUnselect();
    }
}

BaseButton* BaseButton::NeighbourForInput() const
{
    // Without an alias system no direction is read, so the selection never moves.
    AliasSystem* aliases = EngineCore::GetInstance().GetSystem<AliasSystem>();
    if (!aliases)
        return nullptr;
    // Asked in this order and no further than the first triggered: "UP" wins over "DOWN" in one frame.
    const std::string* picked = nullptr;
    if (aliases->IsAliasTriggered("UP"))
        picked = &upButton;
    else if (aliases->IsAliasTriggered("DOWN"))
        picked = &downButton;
    else if (aliases->IsAliasTriggered("LEFT"))
        picked = &leftButton;
    else if (aliases->IsAliasTriggered("RIGHT"))
        picked = &rightButton;
    if (!picked || picked->empty())
        return nullptr;
    Object* object = GetOwner();
    if (!object || !object->parent)
        return nullptr;
    // A sibling that carries no BaseButton yields null, and the selection stays where it is.
    Object* sibling = object->parent->GetChild(*picked);
    return sibling ? sibling->GetComponent<BaseButton>() : nullptr;
}

void BaseButton::Update(float dt)
{
    // Delayed cues of a played combo keep firing whatever the state.
    onSelect.Update(dt);
    onUnselect.Update(dt);
    onInteract.Update(dt);

    // Example: A reads "DOWN" and selects B. Whichever of B's updates comes next only sets B
    // active here and returns, so B never acts on that same press.
    if (selectPending)
    {
        isActive = true;
        selectPending = false;
        return;
    }
    if (!isActive)
        return;

    // The old item is unselected first, so its look and combo change before the new item's.
    if (BaseButton* neighbour = NeighbourForInput())
    {
        SetSelected(false);
        neighbour->SetSelected(true);
    }
    // These run even when the selection just moved away: a use already seen still happens.
    if (interactPending)
    {
        for (BaseButtonEffect* effect : effects)
        {
            effect->OnInteract();
            onInteract.Play();
        }
        interactPending = false;
    }
    // INTERACT is checked after the delivery above, so a use seen now reaches the effects on the
    // next update.
    AliasSystem* aliases = EngineCore::GetInstance().GetSystem<AliasSystem>();
    if (aliases && aliases->IsAliasTriggered("INTERACT"))
        interactPending = true;
}

void BaseButton::DrawImGui()
{
    // ImGui hides the text after "##" but uses it in the ID, so each button's checkbox stays
    // distinct in one window.
    ImGui::Checkbox(("Is Active##" + std::to_string(id)).c_str(), &isActive);
    onSelect.DrawImGui();
    onUnselect.DrawImGui();
    onInteract.DrawImGui();
}
}
