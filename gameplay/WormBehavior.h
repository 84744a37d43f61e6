// WormBehavior: waits 4 to 8 seconds, then crawls to a free neighbouring tile and waits again.
#pragma once

#include "gameplay/CritterBehavior.h"

namespace R37
{
class WormBehavior : public CritterBehavior
{
public:
    WormBehavior();
    ~WormBehavior() override;

    BaseComponent* Clone() const override { return new WormBehavior(*this); }
    void Read(Stream& stream) override; // "Move Speed"
    void Update(float dt) override;

    float moveSpeed = 0.0f; // world units per second
};
}
