// CritterSetup: turns its object's ParticleEmitter into a critter spawner. Every particle of the emitter
// that dies makes a critter where it died: "WormCritter" or "SquirrelCritter" by the emitter's
// "Effector Name" (any letter case). A particle dying on a wall moves the critter to a free neighbouring
// tile, or drops it when there is none.
#pragma once

#include <string>

#include "engine/BaseComponent.h"
#include "engine/graphics/ParticleEmitter.h"

namespace R37
{
class CritterSetup : public BaseBehavior
{
public:
    CritterSetup();
    ~CritterSetup() override;

    BaseComponent* Clone() const override { return new CritterSetup(*this); }
    void Read(Stream& stream) override; // "Name"; nothing is written
    void Initialize() override;
    // Once: adds the spawning effect to the first ParticleEmitter.
    void Update(float dt) override;

    // The effector: runs on a particle in the update in which it dies.
    static void SpawnCritter(ParticleEmitter& emitter, ParticleEmitter::Particle& particle, float dt);

    std::string effectName; // "Name": the name of the effect on the emitter
    bool armed = false;     // the effect has been added
};
}
