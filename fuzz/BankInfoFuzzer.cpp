// The bank information file named by "Soundbank Info": which game sounds each event of the main bank
// stands for, collected into the audio asset library.
#include "engine/AssetLibrarySystem.h"
#include "engine/EngineCore.h"
#include "engine/audio/AudioAsset.h"
#include "engine/audio/WwiseAudio.h"
#include "fuzz/FuzzSupport.h"

using namespace R37;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static WwiseAudio* audio = [] {
        Fuzz::QuietTrace();
        EngineCore& engine = EngineCore::GetInstance();
        engine.AddSystem<AssetLibrarySystem<AudioAsset>>();
        return engine.AddSystem<WwiseAudio>();
    }();
    Fuzz::WriteInput("Assets/Banks/Fuzz.json", data, size);
    audio->bankInfoPath = "Assets/Banks/Fuzz.json";
    audio->LoadSoundbankInfo();
    return 0;
}
