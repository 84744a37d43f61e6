/*
 * Turns the owner's ParticleEmitter into a critter spawner in two steps. The first Update
 * registers SpawnCritter as an effector on that emitter, and the emitter then calls SpawnCritter
 * for a dying particle. SpawnCritter builds the archetype named by the emitter's effector name,
 * places it at the particle, and uses CritterBehavior's tile helpers to move it off a wall tile.
 * The critter goes to the current scene's object manager even when it was dropped.
 */
#include "gameplay/CritterSetup.h"

#include <algorithm>
#include <cctype>

#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/ObjectFactorySystem.h"
#include "engine/RandomNumberSystem.h"
#include "engine/SceneSystem.h"
#include "engine/Stream.h"
#include "engine/TilemapCollider.h"
#include "engine/Transform.h"
#include "gameplay/CritterBehavior.h"

namespace R37
{
CritterSetup::CritterSetup() : BaseBehavior("CritterSetup") {}

CritterSetup::~CritterSetup() = default;

void CritterSetup::Read(Stream& stream)
{
    stream.Read("Name", effectName);
}

void CritterSetup::Initialize()
{
    // Cleared here so that a copy made after arming registers its own effector at its first
    // update.
    armed = false;
}

void CritterSetup::Update(float)
{
    if (armed)
        return;
    Object* object = GetOwner();
    if (ParticleEmitter* emitter = object ? object->GetComponent<ParticleEmitter>() : nullptr)
        emitter->ApplyEffectorOnTime(&CritterSetup::SpawnCritter, 1.0f, 1.2f, 1.0f, effectName);
    // Set even when the owner has no ParticleEmitter, so a missing emitter is never tried again.
    armed = true;
}

void CritterSetup::SpawnCritter(ParticleEmitter& emitter, ParticleEmitter::Particle& particle, float)
{
    // Upper-casing the copy lets "worm", "Worm" and "WORM" all pick WormCritter; any other name
    // makes nothing.
    std::string kind = emitter.effectorName;
    std::transform(kind.begin(), kind.end(), kind.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const char* archetype = kind == "WORM" ? "WormCritter" : kind == "SQUIRREL" ? "SquirrelCritter" : nullptr;
    EngineCore& engine = EngineCore::GetInstance();
    ObjectFactorySystem* factory = engine.GetSystem<ObjectFactorySystem>();
    SceneSystem* scenes = engine.GetSystem<SceneSystem>();
    if (!archetype || !factory || !scenes || !scenes->current)
        return;
    Object* critter = factory->MakeObject(archetype, false, "NULL");
    if (!critter)
        return; // the factory has said why

    if (Transform* transform = critter->GetComponent<Transform>())
    {
        transform->translation = particle.position;
        transform->scale = particle.scale;
        transform->isDirty = true;

        int column = 0, row = 0;
        const TilemapCollider* walls = CritterBehavior::FindWalls();
        // Only a particle that died inside the grid on a solid cell moves the critter; outside the
        // grid or on an empty cell it stays at the particle position.
        if (walls && CritterBehavior::TileOf(*walls, particle.position, column, row) &&
            walls->IsSolidCell(column, row))
        {
            CritterBehavior* behavior = critter->GetComponent<CritterBehavior>();
            const uint8_t mask = behavior ? behavior->GetFreeNeighbours()
                                          : CritterBehavior::FreeNeighbours(walls, particle.position);
            int free[8];
            int count = 0;
            for (int n = 0; n < 8; ++n)
                if (mask & (1u << n))
                    free[count++] = n;
            RandomNumberSystem* random = engine.GetSystem<RandomNumberSystem>();
            if (count > 0 && random)
            {
                const int chosen = free[random->RandomInt(0, count - 1)];
                // Back to the world as (column, -row): on solid tile (3, 2), neighbour 4 with
                // offset (0, +1) puts the critter at (3, -3).
                transform->translation =
                    Vec2{static_cast<float>(column + CritterBehavior::kNeighbourOffsets[chosen][0]),
                         static_cast<float>(-(row + CritterBehavior::kNeighbourOffsets[chosen][1]))};
            }
            else
            {
                // With no free neighbour, or no RandomNumberSystem to draw one, the critter is
                // dropped.
                critter->Destroy();
            }
        }
    }
    // Added even when dropped: the manager deletes it at its next update.
    scenes->current->manager.AddObject(critter);
}
}
