// The entry point: the one place that knows every subsystem. It creates the systems in the order the
// frame relies on, reads the start-up file, runs the frames and shuts everything down in reverse.
#include "engine/EngineCore.h"
#include "engine/EventSystem.h"
#include "engine/RandomNumberSystem.h"
#include "engine/Stream.h"
#include "engine/TraceSystem.h"

using namespace R37;

int main()
{
    EngineCore& engine = EngineCore::GetInstance();

    // Creation order is also the order of Initialize, Update and Render, and the reverse of Exit.
    engine.AddSystem<TraceSystem>();
    engine.AddSystem<EventSystem>();
    engine.AddSystem<RandomNumberSystem>();

    {
        Stream startup("Data/EngineStartup.json");
        engine.Read(startup);
        engine.Initialize();

        FrameTimer timer;
        engine.RunFrameLoop(timer);

        engine.Exit();
    }
    return 0;
}
