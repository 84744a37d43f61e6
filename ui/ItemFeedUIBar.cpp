/*
 * Eases a feed row toward its target each update and sends it right once its lifetime runs out. It
 * marks the row finished once it is far enough out, and ItemFeedUI destroys finished rows.
 */
#include "ui/ItemFeedUIBar.h"

#include "engine/Object.h"
#include "engine/Transform.h"

namespace R37
{
ItemFeedUIBar::ItemFeedUIBar() : BaseBehavior("ItemFeedUIBar") {}

ItemFeedUIBar::ItemFeedUIBar(const ItemFeedUIBar& other)
    : BaseBehavior(other), lifetime(other.lifetime), isShown(other.isShown), target(other.target)
{
}

ItemFeedUIBar::~ItemFeedUIBar() = default;

void ItemFeedUIBar::Update(float dt)
{
    const bool wasShown = isShown;
    Object* object = GetOwner();
    if (Transform* transform = object ? object->GetComponent<Transform>() : nullptr)
    {
        transform->translation.x += (target.x - transform->translation.x) * dt * 10.0f;
        transform->translation.y += (target.y - transform->translation.y) * dt * 10.0f;
        transform->isDirty = true;
        // Tests the state from before this update, so a row that starts leaving now is only
        // checked from the next update.
        if (!wasShown && transform->translation.x >= 100.0f)
            isFinished = true;
    }

    lifetime -= dt;
    if (lifetime <= 0.0f && wasShown)
    {
        isShown = false;
        // Runs once, since isShown stays false afterwards: the default target x of -75 becomes
        // 125. A row the feed has already pushed out is not moved again here.
        target.x += 200.0f;
    }
}
}
