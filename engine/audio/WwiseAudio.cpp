/*
 * Runs the sound engine through its lifetime. Read sets the path of the banks' information file.
 * Initialize starts the engine stage by stage and stops at the first failed stage; if all stages
 * succeed it loads the banks and turns the information file's events into audio asset actions.
 * Update applies the focus mute and the pause parameter, then renders audio, and Exit tears the
 * engine down in the reverse order. Pause state comes in through the event listener registered at
 * Initialize.
 */
#include "engine/audio/WwiseAudio.h"

#include "engine/AssetLibrarySystem.h"
#include "engine/DataName.h"
#include "engine/EngineCore.h"
#include "engine/GenericEvent.h"
#include "engine/PlatformSystem.h"
#include "engine/Stream.h"
#include "engine/TraceSystem.h"
#include "engine/audio/AudioAsset.h"
#include "platform/SoundEngine.h"

namespace R37
{
using namespace Platform;

namespace
{
// One start-up stage: its success or failure line, and whether start-up goes on.
bool Stage(bool succeeded, const char* success, const char* failure)
{
    // Success is logged at level 1 and failure at level 3. The result is returned unchanged so
    // that Initialize can return on false.
    if (succeeded)
        Trace(1) << "[WwiseAudio] Init: " << success << "\n";
    else
        Trace(3) << "[WwiseAudio] Init: " << failure << "\n";
    return succeeded;
}

// False when a stop request ended the load: the game is stopping, and the next bank would be cut too.
bool LoadBank(const char* fileName, const char* shortName)
{
    // The loader fills reason, which is logged only for an ordinary failure.
    std::string reason;
    const SoundResult result = LoadSoundBank(fileName, &reason);
    if (result == SoundResult::Success)
    {
        Trace(1) << "[WwiseAudio] Init: Loaded soundbank {" << shortName << "}. \n";
        return true;
    }
    // A stop request is the only outcome that returns false.
    if (result == SoundResult::Stopped)
    {
        Trace(2) << "[WwiseAudio] Init: Stopped loading soundbank {" << shortName << "}: the game is stopping.\n";
        return false;
    }
    Trace(3) << "[WwiseAudio] Init: Failed to load soundbank {" << shortName << "}.\n";
    Trace(3) << "[WwiseAudio] Init: {" << shortName << "}: " << reason << "\n";
    // An ordinary failure still returns true, so a failed "Init.bnk" does not stop the attempt on
    // "Main.bnk".
    return true;
}
}

WwiseAudio::WwiseAudio() : BaseSystem("WwiseAudio") {}

WwiseAudio::~WwiseAudio() = default;

void WwiseAudio::Read(Stream& stream)
{
    std::string info;
    stream.Read("Soundbank Info", info);
    // A refused name reads as none: the same missing file as an absent key.
    if (!AcceptDataName(info, "WwiseAudio", "sound bank information", "Assets/Banks/"))
        info.clear();
    // Example: "SoundbanksInfo" gives "Assets/Banks/SoundbanksInfo.json".
    bankInfoPath = "Assets/Banks/" + info + ".json";
}

void WwiseAudio::Initialize()
{
    // The listener is added before any stage can return, so pause events are tracked even when
    // sound fails to start.
    AddListener(nullptr, &WwiseAudio::OnPauseEvent);

    if (!Stage(InitSoundMemory() == SoundResult::Success, "Created memory manager.",
               "Failed to create memory manager."))
        return;
    if (!Stage(CreateSoundStreams() == SoundResult::Success, "Created streaming manager.",
               "Failed to create streaming manager."))
        return;
    SoundDeviceSettings device;
    // The stage fails unless the default device settings ask for blocking I/O and the low-level
    // I/O accepts them.
    if (!Stage(device.blocking && lowLevelIO.Init(device), "Created the streaming device and Low-Level I/O system.",
               "Failed to create the streaming device and Low-Level I/O system."))
        return;
    // InitSoundEngine writes here when it has to fall back. A non-empty text is only a warning,
    // and start-up goes on.
    std::string fallback;
    if (!Stage(InitSoundEngine(SoundEngineSettings{}, fallback) == SoundResult::Success,
               "Initialized the Sound Engine.", "Failed to initialize the Sound Engine."))
        return;
    if (!fallback.empty())
        Trace(2) << "[WwiseAudio] Init: No sound device, the game plays silently: " << fallback << "\n";
    if (!Stage(InitSoundMusic() == SoundResult::Success, "Initialized the Music Engine.",
               "Failed to initialize the Music Engine."))
        return;
    if (!Stage(InitSpatialSound() == SoundResult::Success, "Initialized spatial audio.",
               "Failed to initialize spatial audio."))
        return;

    // The base path is set before any bank is loaded so that the bare file names below resolve.
    lowLevelIO.AddBasePath("./Assets/Banks");
    SetSoundLanguage("English(US)");
    // "Main.bnk" is skipped only when the first load was stopped.
    if (LoadBank("Init.bnk", "init"))
        LoadBank("Main.bnk", "main");
    // Runs even when banks failed, so the assets are always sealed once every stage has started.
    LoadSoundbankInfo();
}

void WwiseAudio::LoadSoundbankInfo()
{
    auto* library = EngineCore::GetInstance().GetSystem<AssetLibrarySystem<AudioAsset>>();
    Stream file(bankInfoPath);
    Stream info;
    Stream banks;
    // The three reads are chained. Any missing level skips the parsing but still reaches the seal
    // below.
    if (file.IsValid() && file.Read("SoundBanksInfo", info) && info.Read("SoundBanks", banks))
    {
        for (Stream& bank : banks)
        {
            std::string shortName;
            Stream events;
            // Only the bank whose ShortName is exactly "Main" contributes events.
            if (!bank.Read("ShortName", shortName) || shortName != "Main" || !bank.Read("IncludedEvents", events))
                continue;
            for (Stream& event : events)
            {
                std::string eventName;
                event.Read("Name", eventName);
                // The cut is at the first underscore. Example: "PLAY_RAIN_LOOP" gives action
                // "PLAY" and asset "RAIN_LOOP". AddAction ignores a name the library has no asset
                // for.
                size_t cut = eventName.find('_');
                if (cut == std::string::npos)
                {
                    Trace(2) << "[WwiseAudio] LoadSoundbankInfo: Event {" << eventName
                             << "} names no action, skipped.\n";
                    continue;
                }
                if (library)
                    AudioAsset::AddAction(library->GetAsset(eventName.substr(cut + 1)), eventName.substr(0, cut));
            }
        }
    }
    // Sealing comes after the parsing, so assets named by the banks exist before LoadAsset starts
    // refusing.
    audioAssetsSealed = true;
}

void WwiseAudio::OnPauseEvent(GenericEvent* event)
{
    if (event->name == "Pause")
        isPaused = true;
    else if (event->name == "Unpause")
        isPaused = false;
}

void WwiseAudio::Update(float)
{
    // The mute follows the window whether or not the game is paused.
    if (PlatformSystem* platform = EngineCore::GetInstance().GetSystem<PlatformSystem>())
    {
        // Acts only on a change of focus. Example: focus lost at 75 saves 75 and sets 0, and focus
        // regained restores 75.
        if (platform->isFocused != isFocused)
        {
            isFocused = platform->isFocused;
            if (isFocused)
            {
                volume = savedVolume;
            }
            else
            {
                savedVolume = volume;
                volume = 0.0f;
            }
            SetSoundParameter("MASTER_VOLUME", volume);
        }
    }
    // Sent every frame, whether or not the pause state changed.
    SetSoundParameter("IS_PAUSED", isPaused ? 1.0f : 0.0f);
    // Renders once per frame, after the parameters for this frame are set.
    RenderSoundAudio();
}

void WwiseAudio::Exit()
{
    // Teardown runs in the reverse order of start-up. A failure in either of the first two steps
    // returns and leaves the later steps undone.
    if (UnregisterAllSoundObjects() != SoundResult::Success)
    {
        Trace(3) << "[WwiseAudio] Exit: Game objects failed to unregister.\n";
        return;
    }
    Trace(1) << "[WwiseAudio] Exit: All game objects unregistered sucessfully.\n";
    if (ClearSoundBanks() != SoundResult::Success)
    {
        Trace(3) << "[WwiseAudio] Exit: Sound banks failed to clear.\n";
        return;
    }
    Trace(1) << "[WwiseAudio] Exit: Sound banks cleared sucessfully.\n";
    TermSoundMusic();
    TermSoundEngine();
    lowLevelIO.Term();
    DestroySoundStreams();
    TermSoundMemory();
}
}
