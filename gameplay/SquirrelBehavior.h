// SquirrelBehavior: waits up to 3 seconds, then dashes from tile to tile, sometimes several in a row,
// facing where it goes (the sprite is drawn facing left; mirrored, it faces right).
#pragma once

#include "gameplay/CritterBehavior.h"

namespace R37
{
class SquirrelBehavior : public CritterBehavior
{
public:
    SquirrelBehavior();
    ~SquirrelBehavior() override;

    BaseComponent* Clone() const override { return new SquirrelBehavior(*this); }
    void Read(Stream& stream) override; // "Move Speed"
    void Update(float dt) override;

    float moveSpeed = 0.0f; // world units per second

private:
    // Mirrors the first Sprite towards the target, seen from `from`; an equal x changes nothing.
    void Face(Vec2 from);
};
}
