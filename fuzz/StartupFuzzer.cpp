// The start-up file ("Data/EngineStartup.json") applied to the game's whole list of systems, made anew
// for each input; "Other Startups" may name the input itself or the shipped file.
#include <vector>

#include "engine/EngineCore.h"
#include "engine/Stream.h"
#include "entry/Systems.h"
#include "fuzz/FuzzSupport.h"

using namespace R37;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::WorkFolder();
    EngineCore& engine = EngineCore::GetInstance();
    CreateSystems(engine);
    engine.GetSystem<TraceSystem>()->threshold = TraceLevel(0x7fffffff);
    {
        Stream startup(Fuzz::WriteInput("Data/Fuzz.json", data, size));
        engine.Read(startup);
    }
    std::vector<BaseSystem*> systems;
    systems.swap(engine.systems);
    for (auto system = systems.rbegin(); system != systems.rend(); ++system)
        delete *system;
    return 0;
}
