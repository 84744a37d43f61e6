// The entry point: the one place that knows every subsystem. It creates the systems, reads the start-up
// file, runs the frames and shuts everything down in reverse.
#include "engine/EngineCore.h"
#include "engine/Stream.h"
#include "entry/Systems.h"

using namespace R37;

int main()
{
    EngineCore& engine = EngineCore::GetInstance();
    CreateSystems(engine);
    {
        Stream startup("Data/EngineStartup.json");
        engine.Read(startup);
        engine.Initialize();

        FrameTimer timer;
        engine.RunFrameLoop(timer);

        engine.Exit();
    }
    return engine.exitStatus;
}
