// Scene files ("Data/Scenes/<name>.json"): plain object lists, merged scenes and tile-map exports with
// tile, wall and object layers. Without a graphics system no texture is made, so tile layers are read
// up to their tile sets.
#include "engine/DeserializedScene.h"
#include "engine/ObjectFactorySystem.h"
#include "fuzz/FuzzSupport.h"

using namespace R37;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ObjectFactorySystem& factory = Fuzz::GameFactory();
    Fuzz::WriteInput("Data/Scenes/Fuzz.json", data, size);
    factory.ClearArchetypes();
    DeserializedScene scene("Fuzz");
    scene.InitializeStep();
    scene.ExitStep();
    return 0;
}
