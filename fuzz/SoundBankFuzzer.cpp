// Sound banks: the text, then a whole load into a running sound engine (dummy output), whose sounds may
// name the shipped sound files; each input's bank is cleared before the next. A bank that loads names no
// file outside its folders: "../Assets/Banks/Hit.wav" is a real sound, but not one below "Fuzz".
#include <cstdlib>
#include <filesystem>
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
    std::filesystem::create_directories("Fuzz"); // where each input is written as a bank
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string fallback;
    if (InitSoundMemory() != SoundResult::Success || CreateSoundStreams() != SoundResult::Success ||
        !io.Init(SoundDeviceSettings{}) || InitSoundEngine(SoundEngineSettings{}, fallback) != SoundResult::Success)
        std::abort();
    std::atexit(StopEngine);
    io.AddBasePath("Fuzz");
    io.AddBasePath("Assets/Banks");
    RegisterSoundObject(1);
    return true;
}

// Told apart by the standard library's own path rules, not by the engine's.
bool BelowEveryFolder(const std::string& file)
{
    for (const char* folder : {"Fuzz", "Assets/Banks"})
    {
        const std::string joined = (std::filesystem::path(folder) / file).lexically_normal().string();
        if (joined.rfind(std::string(folder) + "/", 0) != 0)
            return false;
    }
    return true;
}

bool NamesOnlyFilesInside(const SoundBankText& bank)
{
    for (const SoundText& sound : bank.sounds)
    {
        if (!sound.file.empty() && !BelowEveryFolder(sound.file))
            return false;
        for (const auto& entry : sound.cases)
            if (!BelowEveryFolder(entry.second))
                return false;
    }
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
        if (!NamesOnlyFilesInside(bank))
            std::abort();
        PostSoundEvent("Play_Rain", 1);
        ClearSoundBanks();
    }
    return 0;
}
