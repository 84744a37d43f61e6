// A sound system as the game starts it: the event system, the audio asset library and WwiseAudio (then
// whatever a test adds), run in a working directory whose "Assets/Banks" holds the banks, with SDL's
// sound output sent to a disk file or nowhere. Systems exit in reverse, as the engine does.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/AssetLibrarySystem.h"
#include "engine/EngineCore.h"
#include "engine/EventSystem.h"
#include "engine/Stream.h"
#include "engine/audio/AudioAsset.h"
#include "engine/audio/WwiseAudio.h"
#include "tests/support/SoundTesting.h"
#include "tests/support/TempFolder.h"

namespace R37::Testing
{
inline std::string GameFolder()
{
    return std::string(R37_SOURCE_DIR) + "/game";
}

class AudioFixture : public testing::Test
{
protected:
    // The start-up block holds "Soundbank Info" only when `info` is given.
    void StartAudio(const std::string& folder, const std::string& driver, const char* info = "BankInfo")
    {
        audioAssetsSealed = false;
        output = std::make_unique<SoundOutput>(driver, temp.path + "/out.raw");
        directory = std::make_unique<WorkingDirectory>(folder);
        events = Add(new EventSystem());
        library = Add(new AssetLibrarySystem<AudioAsset>());
        audio = Add(new WwiseAudio());
        Stream startup; // the system's start-up block, with or without the key
        if (info)
            startup.Write("Soundbank Info", std::string(info));
        audio->Read(startup);
        audio->Initialize();
    }

    template <typename T>
    T* Add(T* system)
    {
        EngineCore::GetInstance().AddSystem(system);
        added.push_back(system);
        return system;
    }

    // Exits and deletes every added system, last first; the disk file then holds all that was mixed.
    std::vector<int16_t> StopAudio()
    {
        EngineCore& engine = EngineCore::GetInstance();
        for (auto system = added.rbegin(); system != added.rend(); ++system)
        {
            (*system)->Exit();
            engine.systems.erase(std::remove(engine.systems.begin(), engine.systems.end(), *system),
                                 engine.systems.end());
            delete *system;
        }
        added.clear();
        audio = nullptr;
        directory.reset();
        audioAssetsSealed = false;
        return output ? output->Samples() : std::vector<int16_t>();
    }

    void TearDown() override { StopAudio(); }

    // Waits until the mixer is `seconds` further on, running the audio system's frame as the loop would.
    uint64_t After(double seconds)
    {
        uint64_t frame = Platform::SoundFramesMixed() + FramesIn(seconds);
        EXPECT_TRUE(WaitForMixedFrame(frame));
        if (audio)
            audio->Update(0.0f);
        return frame;
    }

    TempFolder temp;
    std::unique_ptr<SoundOutput> output;
    std::unique_ptr<WorkingDirectory> directory;
    std::vector<BaseSystem*> added;
    EventSystem* events = nullptr;
    AssetLibrarySystem<AudioAsset>* library = nullptr;
    WwiseAudio* audio = nullptr;
};
}
