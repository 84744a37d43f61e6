#include "engine/EventListener.h"

namespace R37
{
EventListener::~EventListener()
{
    // Null once the EventSystem is gone (late shutdown, tests): nothing is left to remove then.
    if (EventSystem* events = EngineCore::GetInstance().GetSystem<EventSystem>())
        events->RemoveListener(this);
}
}
