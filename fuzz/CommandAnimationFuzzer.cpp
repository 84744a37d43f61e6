// Command animations ("Data/Animations/<name>.json"), with includes of the shipped ones and of itself.
#include "engine/graphics/CommandAnimationAsset.h"
#include "fuzz/FuzzSupport.h"

using namespace R37;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::QuietTrace();
    Fuzz::WriteInput("Data/Animations/Fuzz.json", data, size);
    delete CommandAnimationAsset::LoadAsset("Fuzz");
    return 0;
}
