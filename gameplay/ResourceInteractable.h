// ResourceInteractable: a tree, rock or bush the player hits for items. Every hit gives a random amount
// of one item type; the last hit also gives a random extra batch, puts the node out of use (hidden,
// collider off, particles stopped) and starts a random respawn countdown. Hit, break and respawn each
// play their own effect combo.
#pragma once

#include <cstdint>
#include <string>

#include "engine/graphics/EffectCombo.h"
#include "gameplay/Interactable.h"

namespace R37
{
class ResourceInteractable : public Interactable
{
public:
    ResourceInteractable();
    // Copies every field; the combos get the copy as their owner.
    ResourceInteractable(const ResourceInteractable& other);
    ~ResourceInteractable() override;

    BaseComponent* Clone() const override { return new ResourceInteractable(*this); }
    void Read(Stream& stream) override;  // the base's keys, then this node's, in the written order
    void Write(Stream& stream) override; // the same keys, order and types
    void Update(float dt) override;      // runs the combos; counts down and respawns while broken
    void Render() override;              // the reach circle, when "Debug Draw" is set
    void DrawImGui() override;

    // One hit: items into the inventory, and the break when no hits remain.
    void Interact() override;

    std::string itemType = "NULL";  // any case: the inventory upper-cases it
    int32_t maxHits = 0;            // what a respawn resets remainingHits to
    int32_t remainingHits = 0;      // at 0 or below the next hit breaks the node
    int32_t itemsOnHitMin = 0;      // bounds, either order, both included
    int32_t itemsOnHitMax = 0;
    int32_t itemsOnDestroyMin = 0;  // the extra amount of the breaking hit
    int32_t itemsOnDestroyMax = 0;
    EffectCombo onHitEffects{"On Hit Effects", this};         // hits that do not break it
    EffectCombo onDestroyEffects{"On Destroy Effects", this}; // with no effects, the sprite hides at once
    EffectCombo onRespawnEffects{"On Respawn Effects", this}; // with effects, the sprite shows at once
    float respawnTimer = 0.0f;      // seconds left while broken
    float respawnTimerMin = 0.0f;   // bounds of the drawn respawn time, either order
    float respawnTimerMax = 0.0f;
    bool debugDraw = false;

private:
    void Break();
    void Respawn();
};
}
