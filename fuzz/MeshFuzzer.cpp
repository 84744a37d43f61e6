// Mesh files ("Data/Meshes/<name>.json") and sprite-sheet sidecars, which share their "Columns" and
// "Rows"; without a graphics system no buffer is made.
#include "engine/Stream.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/SpriteSource.h"
#include "fuzz/FuzzSupport.h"

using namespace R37;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::QuietTrace();
    Fuzz::WriteInput("Data/Meshes/Fuzz.json", data, size);
    delete Mesh::LoadAsset("Fuzz");
    Stream sidecar("Data/Meshes/Fuzz.json");
    if (sidecar.IsValid())
    {
        SpriteSource source("Fuzz.png");
        source.ReadSidecar(sidecar);
    }
    return 0;
}
