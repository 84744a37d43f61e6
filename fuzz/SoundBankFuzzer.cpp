// Sound banks: the text, then a whole load into a running sound engine (dummy output), whose sounds may
// name the shipped sound files; each input's bank is cleared before the next.
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/SoundBank.h"
#include "platform/SoundEngine.h"
#include "platform/SoundFileIO.h"

using namespace R37::Platform;

namespace
{
SoundFileIO io;

// In the order the game's audio system stops it, before the engine's own state is destroyed.
void StopEngine()
{
    TermSoundEngine();
    io.Term();
    DestroySoundStreams();
    TermSoundMemory();
}

bool StartEngine()
{
    R37::Fuzz::WorkFolder();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string fallback;
    if (InitSoundMemory() != SoundResult::Success || CreateSoundStreams() != SoundResult::Success ||
        !io.Init(SoundDeviceSettings{}) || InitSoundEngine(SoundEngineSettings{}, fallback) != SoundResult::Success)
        std::abort();
    std::atexit(StopEngine);
    io.AddBasePath("Fuzz");
    io.AddBasePath("Assets/Banks");
    return true;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = StartEngine();
    (void)started;
    const std::vector<unsigned char> bytes(data, data + size);
    SoundBankText bank;
    std::string error;
    ParseSoundBank(bytes, bank, error);
    R37::Fuzz::WriteInput("Fuzz/Fuzz.bnk", data, size);
    if (LoadSoundBank("Fuzz.bnk") == SoundResult::Success)
    {
        PostSoundEvent("Play_Rain", 1);
        ClearSoundBanks();
    }
    return 0;
}
