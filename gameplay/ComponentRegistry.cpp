#include "gameplay/ComponentRegistry.h"

namespace R37
{
void RegisterComponents()
{
    // The game's components are appended here, in registration order, as they are written.
}
}
