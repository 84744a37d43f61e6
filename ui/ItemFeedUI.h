// ItemFeedUI: the pickup feed. Every ItemPickupEvent adds a row built from "UI/ItemFeed/ItemFeedUIBar"
// (icon, "x" and the amount, the new total) as the newest child of the feed, pushes the older rows up a
// place or out, and bursts the item's icon from the feed's particle emitter, carried along with the
// player's velocity. Finished rows are destroyed here.
//
// Expects a ParticleEmitter on its object for the burst (skipped without one); its children are rows.
#pragma once

#include <map>
#include <string>

#include "engine/BaseComponent.h"
#include "engine/EventListener.h"
#include "gameplay/ItemPickupEvent.h"

namespace R37
{
class SpriteSource;

class ItemFeedUI : public BaseBehavior, public EventListener
{
public:
    ItemFeedUI();
    // Copies maxRows; the icon cache starts empty.
    ItemFeedUI(const ItemFeedUI& other);
    ~ItemFeedUI() override;

    BaseComponent* Clone() const override { return new ItemFeedUI(*this); }
    void Initialize() override; // registers for pickups
    void Update(float dt) override;

    void OnItemPickup(ItemPickupEvent* event);

    int maxRows = 3; // rows on show at once, the new one included
    // Icons by sprite name, each looked up once (a failed name is remembered as null).
    std::map<std::string, const SpriteSource*> spriteCache;

private:
    const SpriteSource* CachedIcon(const std::string& spriteName);
    void Burst(const std::string& spriteName, const SpriteSource* icon, int32_t count);
};
}
