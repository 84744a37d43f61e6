// Archetype files ("Data/Objects/<name>.json") built into objects with every component the game
// registers; bases and children may name the shipped archetypes or the input itself.
#include "engine/Object.h"
#include "engine/ObjectFactorySystem.h"
#include "fuzz/FuzzSupport.h"

using namespace R37;

namespace
{

// An object handed out by the factory owns neither its children nor is owned by a manager here.
void DeleteTree(Object* object)
{
    if (!object)
        return;
    for (Object* child : object->children)
        DeleteTree(child);
    object->Exit();
    delete object;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ObjectFactorySystem& factory = Fuzz::GameFactory();
    Fuzz::WriteInput("Data/Objects/Fuzz.json", data, size);
    factory.ClearArchetypes();
    DeleteTree(factory.MakeObject("Fuzz"));
    DeleteTree(factory.MakeObject("Fuzz", false, "Renamed"));
    return 0;
}
