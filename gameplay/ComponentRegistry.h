// The game's component prototypes, registered with ObjectFactorySystem once, right after the entry point
// creates it and before the start-up file is read. The factory appends the engine's own when it initialises.
#pragma once

namespace R37
{
void RegisterComponents();
}
