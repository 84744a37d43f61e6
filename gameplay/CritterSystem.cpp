/*
 * Registers the critter system; Initialize only clears its flag.
 */
#include "gameplay/CritterSystem.h"

namespace R37
{
CritterSystem::CritterSystem() : BaseSystem("CritterSystem") {}

CritterSystem::~CritterSystem() = default;

void CritterSystem::Initialize()
{
    flag = false;
}
}
