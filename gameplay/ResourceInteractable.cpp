/*
 * Turns a node into a source of items that breaks after a set number of hits and comes back after
 * a random delay. Interact pays out each hit through the inventory system; the hit that uses up
 * remainingHits also pays the destroy batch and calls Break, which clears interactable, turns the
 * collider off and draws respawnTimer. Update runs the three effect combos every frame and, while
 * interactable is false, counts respawnTimer down to Respawn, which restores hits, collider,
 * particles and the use flag. The random-number and inventory systems are looked up per call, and
 * each lookup tolerates their absence.
 */
#include "gameplay/ResourceInteractable.h"

#include <algorithm>

#include <imgui.h>

#include "engine/BaseCollider.h"
#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/RandomNumberSystem.h"
#include "engine/Stream.h"
#include "engine/Transform.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/graphics/ParticleEmitter.h"
#include "engine/graphics/Sprite.h"
#include "gameplay/InspectorFields.h"
#include "gameplay/ResourceInventorySystem.h"

namespace R37
{
namespace
{
RandomNumberSystem* Random()
{
    return EngineCore::GetInstance().GetSystem<RandomNumberSystem>();
}

// Without a random-number system the lower bound is given, so yields never vanish.
int32_t DrawAmount(int32_t a, int32_t b)
{
    RandomNumberSystem* random = Random();
    return random ? random->RandomInt(a, b) : std::min(a, b);
}

void AddToInventory(const std::string& itemType, int32_t amount)
{
    if (ResourceInventorySystem* inventory = EngineCore::GetInstance().GetSystem<ResourceInventorySystem>())
        inventory->AddItem(itemType, amount);
}

void SetSpriteAlpha(Object* object, float alpha)
{
    if (Sprite* sprite = object ? object->GetComponent<Sprite>() : nullptr)
        sprite->alpha = alpha;
}

void SetParticlesRunning(Object* object, bool running)
{
    if (ParticleEmitter* emitter = object ? object->GetComponent<ParticleEmitter>() : nullptr)
        emitter->running = running;
}

void SetColliderEnabled(Object* object, bool enabled)
{
    if (object && object->collider)
        object->collider->enabled = enabled;
}
}

ResourceInteractable::ResourceInteractable() : Interactable("ResourceInteractable") {}

// Each combo is built from the other's with this copy passed as its owner, matching how the
// default members bind to this.
ResourceInteractable::ResourceInteractable(const ResourceInteractable& other)
    : Interactable(other), itemType(other.itemType), maxHits(other.maxHits), remainingHits(other.remainingHits),
      itemsOnHitMin(other.itemsOnHitMin), itemsOnHitMax(other.itemsOnHitMax),
      itemsOnDestroyMin(other.itemsOnDestroyMin), itemsOnDestroyMax(other.itemsOnDestroyMax),
      onHitEffects(other.onHitEffects, this), onDestroyEffects(other.onDestroyEffects, this),
      onRespawnEffects(other.onRespawnEffects, this), respawnTimer(other.respawnTimer),
      respawnTimerMin(other.respawnTimerMin), respawnTimerMax(other.respawnTimerMax), debugDraw(other.debugDraw)
{
}

ResourceInteractable::~ResourceInteractable() = default;

// Keys are read in the order Write puts them out; each combo reads its own entries between the
// item fields and "Debug Draw".
void ResourceInteractable::Read(Stream& stream)
{
    Interactable::Read(stream);
    stream.Read("Item Type", itemType);
    stream.Read("Max Hits", maxHits);
    stream.Read("Remaining Hits", remainingHits);
    stream.Read("Items On Hit Min", itemsOnHitMin);
    stream.Read("Items On Hit Max", itemsOnHitMax);
    stream.Read("Items On Destroy Min", itemsOnDestroyMin);
    stream.Read("Items On Destroy Max", itemsOnDestroyMax);
    onHitEffects.Read(stream);
    onDestroyEffects.Read(stream);
    onRespawnEffects.Read(stream);
    stream.Read("Debug Draw", debugDraw);
    stream.Read("Respawn Timer Current", respawnTimer);
    stream.Read("Respawn Timer Min", respawnTimerMin);
    stream.Read("Respawn Timer Max", respawnTimerMax);
}

void ResourceInteractable::Write(Stream& stream)
{
    Interactable::Write(stream);
    stream.Write("Item Type", itemType);
    stream.Write("Max Hits", maxHits);
    stream.Write("Remaining Hits", remainingHits);
    stream.Write("Items On Hit Min", itemsOnHitMin);
    stream.Write("Items On Hit Max", itemsOnHitMax);
    stream.Write("Items On Destroy Min", itemsOnDestroyMin);
    stream.Write("Items On Destroy Max", itemsOnDestroyMax);
    onHitEffects.Write(stream);
    onDestroyEffects.Write(stream);
    onRespawnEffects.Write(stream);
    stream.Write("Debug Draw", debugDraw);
    stream.Write("Respawn Timer Current", respawnTimer);
    stream.Write("Respawn Timer Min", respawnTimerMin);
    stream.Write("Respawn Timer Max", respawnTimerMax);
}

void ResourceInteractable::Interact()
{
    // Every hit pays the on-hit amount, the breaking hit included, so a breaking hit pays both
    // batches.
    AddToInventory(itemType, DrawAmount(itemsOnHitMin, itemsOnHitMax));
    // With remainingHits 3, two hits leave 2 and 1 and play the hit effects; the third reaches 0
    // and breaks. A count already at 0 or below breaks on the next hit.
    --remainingHits;
    if (remainingHits > 0)
    {
        onHitEffects.Play();
        return;
    }
    AddToInventory(itemType, DrawAmount(itemsOnDestroyMin, itemsOnDestroyMax));
    Break();
}

void ResourceInteractable::Break()
{
    Object* object = GetOwner();
    interactable = false;
    SetColliderEnabled(object, false);

    // One whole generator output scaled into [lo, hi): the draw a replayed seed must reproduce.
    const float lo = std::min(respawnTimerMin, respawnTimerMax);
    const float hi = std::max(respawnTimerMin, respawnTimerMax);
    RandomNumberSystem* random = Random();
    // With min 10 and max 5 the draw uses lo 5 and hi 10; with no random-number system the timer
    // is simply 5.
    respawnTimer = random ? UniformFloat(random->generator, lo, hi) : lo;

    onDestroyEffects.Play();
    // Effects are trusted to hide the node themselves (an animation may fade it); without any it
    // vanishes at once.
    if (onDestroyEffects.effects.empty())
        SetSpriteAlpha(object, 0.0f);
    // Particles stop whether or not destroy effects exist.
    SetParticlesRunning(object, false);
}

void ResourceInteractable::Update(float dt)
{
    // The combos advance before the broken check, so destroy effects keep playing during the
    // countdown.
    onHitEffects.Update(dt);
    onDestroyEffects.Update(dt);
    onRespawnEffects.Update(dt);
    if (interactable)
        return;
    // Any time interactable is false the countdown runs, including a node loaded not interactable.
    // With 0.3 left and dt 0.5 the timer falls to -0.2 and the node respawns this frame; the
    // overshoot is not carried forward.
    respawnTimer -= dt;
    if (respawnTimer > 0.0f)
        return;
    Respawn();
}

void ResourceInteractable::Respawn()
{
    Object* object = GetOwner();
    interactable = true;
    SetColliderEnabled(object, true);
    // A maxHits of 0 or below means the first hit after a respawn breaks the node again.
    remainingHits = maxHits;
    onRespawnEffects.Play();
    // Only a node with respawn effects shows itself again here; one without stays as its effects left it.
    if (!onRespawnEffects.effects.empty())
        SetSpriteAlpha(object, 1.0f);
    // Particles restart whether or not respawn effects exist.
    SetParticlesRunning(object, true);
}

void ResourceInteractable::Render()
{
    // Nothing is drawn unless the "Debug Draw" flag is set, which is off by default.
    if (!debugDraw)
        return;
    Object* object = GetOwner();
    Transform* transform = object ? object->GetComponent<Transform>() : nullptr;
    GraphicsSystem* graphics = EngineCore::GetInstance().GetSystem<GraphicsSystem>();
    if (!transform || !graphics)
        return;
    // No colour of its own: the circle takes whatever tint earlier drawing left.
    graphics->DrawCircle(transform->GetWorldTranslation(false, false), distance);
}

// The fields appear in the same order as the keys Write puts out.
void ResourceInteractable::DrawImGui()
{
    Interactable::DrawImGui();
    InspectorTextField("Item Type", itemType);
    ImGui::InputInt("Max Hits", &maxHits);
    ImGui::InputInt("Remaining Hits", &remainingHits);
    ImGui::InputInt("Items On Hit Min", &itemsOnHitMin);
    ImGui::InputInt("Items On Hit Max", &itemsOnHitMax);
    ImGui::InputInt("Items On Destroy Min", &itemsOnDestroyMin);
    ImGui::InputInt("Items On Destroy Max", &itemsOnDestroyMax);
    onHitEffects.DrawImGui();
    onDestroyEffects.DrawImGui();
    onRespawnEffects.DrawImGui();
    ImGui::Checkbox("Debug Draw", &debugDraw);
    InspectorFloatField("Respawn Timer Current", respawnTimer);
    InspectorFloatField("Respawn Timer Min", respawnTimerMin);
    InspectorFloatField("Respawn Timer Max", respawnTimerMax);
}
}
