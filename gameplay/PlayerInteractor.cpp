#include "gameplay/PlayerInteractor.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "engine/AliasSystem.h"
#include "engine/EngineCore.h"
#include "engine/GenericEvent.h"
#include "engine/Object.h"
#include "engine/ObjectFactorySystem.h"
#include "engine/ObjectManager.h"
#include "engine/Stream.h"
#include "engine/Transform.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteSource.h"
#include "gameplay/Interactable.h"

namespace R37
{
namespace
{
bool IsInteractTriggered()
{
    AliasSystem* aliases = EngineCore::GetInstance().GetSystem<AliasSystem>();
    return aliases && aliases->IsAliasTriggered("INTERACT");
}

Transform* FirstTransform(const Object* object)
{
    return object ? object->GetComponent<Transform>() : nullptr;
}

// A whole tree that never reached a manager; children are not owned by their parents.
void TakeDown(Object* object)
{
    for (Object* child : object->children)
        TakeDown(child);
    delete object;
}

// Height of one frame of the sprite's sheet, in the sprite's units (its shorter frame side is 1).
float FrameHeight(const Sprite& sprite)
{
    if (!sprite.spriteSource || !sprite.spriteSource->texture)
        return 1.0f;
    const int columns = sprite.mesh && sprite.mesh->columns > 0 ? sprite.mesh->columns : 1;
    const int rows = sprite.mesh && sprite.mesh->rows > 0 ? sprite.mesh->rows : 1;
    const float frameWidth = static_cast<float>(sprite.spriteSource->texture->width) / columns;
    const float frameHeight = static_cast<float>(sprite.spriteSource->texture->height) / rows;
    const float shorter = std::min(frameWidth, frameHeight);
    return shorter > 0.0f ? frameHeight / shorter : 1.0f;
}

// The world box one frame of the object's sprite covers with the object at `at`; false without a sprite.
struct FrameBox
{
    float left = 0.0f, bottom = 0.0f, right = 0.0f, top = 0.0f;

    bool Of(const Object& object, Vec2 at)
    {
        const Sprite* sprite = object.GetComponent<Sprite>();
        const Transform* transform = FirstTransform(&object);
        if (!sprite || !transform)
            return false;
        const Vec2 scale = transform->GetWorldScale();
        const Vec2 size = sprite->QuadSize();
        const Vec2 centre{at.x + sprite->positionOffset.x * scale.x, at.y + sprite->positionOffset.y * scale.y};
        const Vec2 half{std::fabs(size.x * scale.x) / 2.0f, std::fabs(size.y * scale.y) / 2.0f};
        left = centre.x - half.x;
        right = centre.x + half.x;
        bottom = centre.y - half.y;
        top = centre.y + half.y;
        return true;
    }
    bool Overlaps(const FrameBox& other) const
    {
        return left < other.right && other.left < right && bottom < other.top && other.bottom < top;
    }
};
}

PlayerInteractor::PlayerInteractor() : BaseBehavior("PlayerInteractor") {}

PlayerInteractor::~PlayerInteractor() = default;

void PlayerInteractor::Read(Stream& stream)
{
    stream.Read("Interact Delay", interactDelay);
    stream.Read("Interact Signifier Object", signifierArchetype);
}

void PlayerInteractor::Write(Stream& stream)
{
    stream.Write("Interact Delay", interactDelay);
    stream.Write("Interact Signifier Object", signifierArchetype);
}

void PlayerInteractor::Initialize()
{
    AddListener(nullptr, &PlayerInteractor::OnPauseEvent);

    playerObject = GetOwner();
    if (Transform* transform = FirstTransform(playerObject))
        playerPosition = transform->GetWorldTranslation(false, false);

    // The signifier belongs to the scene from here on; it outlives this component if the player goes first.
    ObjectFactorySystem* factory = EngineCore::GetInstance().GetSystem<ObjectFactorySystem>();
    signifier = factory ? factory->MakeObject(signifierArchetype) : nullptr;
    ObjectManager* manager = playerObject ? dynamic_cast<ObjectManager*>(playerObject->owner) : nullptr;
    if (manager)
        manager->AddObject(signifier);
    else if (signifier)
    {
        // With no scene to own it, nothing would ever free it.
        TakeDown(signifier);
        signifier = nullptr;
    }
}

void PlayerInteractor::Update(float dt)
{
    if (paused)
        return;
    delayTimer -= dt;
    if (delayTimer > 0.0f)
    {
        if (signifier)
            signifier->enabled = false;
        return;
    }

    // Without a place of its own the player reaches nothing.
    Interactable* chosen = nullptr;
    if (Transform* transform = FirstTransform(playerObject))
    {
        playerPosition = transform->GetWorldTranslation(false, false);
        chosen = ChooseInteractable(playerPosition);
    }

    // Settled before the interaction: what Interact changes shows from the next frame on.
    if (signifier)
    {
        signifier->enabled = chosen != nullptr;
        if (chosen)
            PlaceSignifier(*chosen);
    }

    if (chosen && IsInteractTriggered())
    {
        chosen->Interact();
        delayTimer = interactDelay;
    }
}

Interactable* PlayerInteractor::ChooseInteractable(Vec2 from)
{
    Interactable* chosen = nullptr;
    float nearest = 0.0f;
    for (Interactable* candidate : Interactable::LiveInteractables())
    {
        Object* object = candidate->GetOwner();
        if (!object || !object->IsEnabled() || !candidate->enabled || !candidate->interactable)
            continue;
        Transform* transform = FirstTransform(object);
        if (!transform)
            continue;
        const Vec2 at = transform->GetWorldTranslation(false, false);
        const float dx = at.x - from.x;
        const float dy = at.y - from.y;
        const float d2 = dx * dx + dy * dy;
        if (!(d2 < candidate->distance * candidate->distance))
            continue;
        // Strictly nearer only: on a tie the earlier one stays.
        if (!chosen || d2 < nearest)
        {
            chosen = candidate;
            nearest = d2;
        }
    }
    return chosen;
}

void PlayerInteractor::PlaceSignifier(const Interactable& chosen)
{
    Transform* marker = FirstTransform(signifier);
    Object* object = chosen.GetOwner();
    Transform* target = FirstTransform(object);
    if (!marker || !target)
        return;
    // Above the top of the chosen one's sprite: its own translation, lifted by half a frame.
    const Vec2 scale = target->GetWorldScale();
    Vec2 offset;
    float height = 1.0f;
    if (const Sprite* sprite = object->GetComponent<Sprite>())
    {
        offset = sprite->positionOffset;
        height = FrameHeight(*sprite);
    }
    marker->translation = Vec2{target->translation.x + offset.x * scale.x,
                               target->translation.y + offset.y * scale.y + 0.5f * height * scale.y};
    // A player standing just above a low thing would wear the marker on their head: it rises onto the
    // top of the player's frame instead.
    FrameBox player, shown;
    if (playerObject && player.Of(*playerObject, playerPosition) && shown.Of(*signifier, marker->translation) &&
        shown.Overlaps(player))
        marker->translation.y += player.top - shown.bottom;
    marker->isDirty = true;
}

void PlayerInteractor::OnPauseEvent(GenericEvent* event)
{
    if (event->name == "Pause")
        paused = true;
    else if (event->name == "Unpause")
        paused = false;
}

void PlayerInteractor::DrawImGui()
{
    ImGui::InputFloat("Interact Delay", &interactDelay, 0.0f, 0.0f, "%.3f");
}
}
