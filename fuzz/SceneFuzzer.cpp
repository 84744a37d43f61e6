// Scene files ("Data/Scenes/<name>.json"): plain object lists, merged scenes and tile-map exports with
// tile, wall and object layers. Without a graphics system no texture is made, so tile layers are read
// up to their tile sets.
#include "engine/DeserializedScene.h"
#include "engine/EngineCore.h"
#include "engine/ObjectFactorySystem.h"
#include "fuzz/FuzzSupport.h"
#include "gameplay/ComponentRegistry.h"

using namespace R37;

namespace
{
ObjectFactorySystem& Factory()
{
    static ObjectFactorySystem* factory = [] {
        Fuzz::QuietTrace();
        ObjectFactorySystem* made = EngineCore::GetInstance().AddSystem<ObjectFactorySystem>();
        RegisterComponents();
        made->Initialize();
        return made;
    }();
    return *factory;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ObjectFactorySystem& factory = Factory();
    Fuzz::WriteInput("Data/Scenes/Fuzz.json", data, size);
    factory.ClearArchetypes();
    DeserializedScene scene("Fuzz");
    scene.InitializeStep();
    scene.ExitStep();
    return 0;
}
