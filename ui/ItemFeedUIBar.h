// ItemFeedUIBar: one row of the pickup feed. It eases toward its target place, leaves to the right once
// its lifetime is over (or when the feed pushes it out), and marks itself finished once it is far
// enough out, for the feed to destroy.
#pragma once

#include "engine/BaseComponent.h"
#include "engine/MathTypes.h"

namespace R37
{
class ItemFeedUIBar : public BaseBehavior
{
public:
    ItemFeedUIBar();
    // Copies lifetime, isShown and target; a copy is never finished.
    ItemFeedUIBar(const ItemFeedUIBar& other);
    ~ItemFeedUIBar() override;

    BaseComponent* Clone() const override { return new ItemFeedUIBar(*this); }
    // Moves a sixth of the way at 60 frames a second (rate 10 per second), then ages the row.
    void Update(float dt) override;

    float lifetime = 5.0f;      // seconds left before the row leaves by itself
    bool isShown = true;        // false once leaving
    Vec2 target{-75.0f, 0.0f};  // interface units, the translation the row eases toward
    bool isFinished = false;    // left and far enough out: the feed destroys it
};
}
