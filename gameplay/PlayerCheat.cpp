/*
 * Polls the InputSystem each frame for the chord and calls Toggle when it fires. Toggle finds
 * "Player" through the owner's ObjectManager and turns its collider off while the cheat is on. It
 * also swaps the PlayerController's maxVelocity and acceleration for the cheat values, keeping the
 * player's own values to restore later. DrawImGui goes through the same Toggle.
 */
#include "gameplay/PlayerCheat.h"

#include <imgui.h>

#include "engine/BaseCollider.h"
#include "engine/EngineCore.h"
#include "engine/InputSystem.h"
#include "engine/Object.h"
#include "engine/ObjectManager.h"
#include "engine/Stream.h"
#include "gameplay/PlayerController.h"

namespace R37
{
namespace
{
constexpr int controlKey = 17;
constexpr int mKey = 77;
}

PlayerCheat::PlayerCheat() : BaseBehavior("PlayerCheat") {}

PlayerCheat::~PlayerCheat() = default;

void PlayerCheat::Read(Stream& stream)
{
    stream.Read("Max Velocity", cheatMaxVelocity);
    stream.Read("Acceleration", cheatAcceleration);
}

void PlayerCheat::Write(Stream& stream)
{
    stream.Write("Max Velocity", cheatMaxVelocity);
    stream.Write("Acceleration", cheatAcceleration);
}

void PlayerCheat::Update(float dt)
{
    (void)dt;
    InputSystem* input = EngineCore::GetInstance().GetSystem<InputSystem>();
    if (input && input->IsKeyDown(controlKey) && input->IsKeyTriggered(mKey))
        Toggle();
}

void PlayerCheat::Toggle()
{
    // Flips before the player is looked up, so the flag changes even in a scene without a player.
    active = !active;

    Object* object = GetOwner();
    ObjectManager* manager = object ? dynamic_cast<ObjectManager*>(object->owner) : nullptr;
    Object* player = manager ? manager->FindObject("Player") : nullptr;
    if (!player)
        return;

    BaseCollider* collider = player->GetComponent<BaseCollider>();
    PlayerController* controller = player->GetComponent<PlayerController>();
    if (collider)
        collider->enabled = !active;
    if (!controller)
        return;
    if (active)
    {
        // A player with 200 and 50 keeps those here and runs at 10000 and 100. Turning off
        // restores 200 and 50 and sets both kept values back to -1.
        savedMaxVelocity = controller->maxVelocity;
        savedAcceleration = controller->acceleration;
        controller->maxVelocity = cheatMaxVelocity;
        controller->acceleration = cheatAcceleration;
    }
    else if (savedMaxVelocity != -1.0f || savedAcceleration != -1.0f)
    {
        // Only values kept from a player go back: a cheat turned on while no player existed kept none,
        // and -1 would leave the player unable to walk.
        controller->maxVelocity = savedMaxVelocity;
        controller->acceleration = savedAcceleration;
        savedMaxVelocity = -1.0f;
        savedAcceleration = -1.0f;
    }
}

void PlayerCheat::DrawImGui()
{
    bool shown = active;
    // The checkbox edits a copy, and Toggle does the flip, so the player is changed along with the
    // flag.
    if (ImGui::Checkbox("Is Active", &shown))
        Toggle();
}
}
