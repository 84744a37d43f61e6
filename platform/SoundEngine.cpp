/*
 * Runs the game's sound on an SDL output device fed by the mixer. All state lives in one
 * function-local SoundState. The game's thread changes it through the functions here, and SDL's
 * audio callback mixes s.world under s.lock. Flags enforce the start-up order: InitSoundMemory
 * sizes the voice slots, CreateSoundStreams sets limits and the Master bus, InitSoundEngine opens
 * the output and sets running, and only then can banks load. LoadSoundBank decodes and checks
 * everything without the lock, then commits in one locked step. Events claim voice slots, and
 * RenderSoundAudio frees the slots marked ended.
 */
#include "platform/SoundEngine.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include <SDL.h>

#include "platform/SoundBank.h"
#include "platform/SoundClip.h"
#include "platform/SoundFileIO.h"
#include "platform/SoundMixer.h"
#include "platform/StopRequest.h"

namespace R37::Platform
{
namespace
{
// Every name key (banks, sounds, events, buses, parameters, groups, states) passes through this,
// so names match whatever their case. Each char is cast to unsigned char because toupper accepts
// only unsigned char values or EOF.
std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The engine's state: the mixer thread reads it under `lock`, the game's thread writes it under the
// same lock. Containers the mixer never touches (names, the file cache, the banks' text) change without it.
struct SoundState
{
    std::mutex lock;
    SoundWorld world; // everything the mixer reads

    // Set by InitSoundMemory; CreateSoundStreams and InitSoundEngine refuse to run without it.
    bool memory = false;
    bool streams = false;
    SoundStreamSettings streamSettings;
    // At most one device at a time: 0 means none. lastDeviceId only counts up, so a new device
    // gets a different id from the one before.
    uint32_t deviceId = 0;
    uint32_t lastDeviceId = 0;
    SoundFileIO* resolver = nullptr; // not owned
    std::string language;

    SDL_AudioDeviceID output = 0;
    bool audioSubsystem = false; // we hold one reference on SDL's audio subsystem

    std::function<void()> startStall; // tests only: see SetSoundStartStall

    // A bank whose name is already listed is not read again.
    std::vector<std::string> loadedBanks; // upper-case file names
    std::map<std::string, std::unique_ptr<SoundClip>> clips; // by normal file name; freed only with every voice stopped
    size_t clipSamples = 0; // of every clip held, against streamSettings.maxDecodedSamples
    // A deque's push_back does not move existing elements, so the pointers in soundByName, events
    // and voices stay valid while banks are added.
    std::deque<MixSound> sounds;  // stable addresses: voices point at them
    std::map<std::string, const MixSound*> soundByName;
    std::map<std::string, std::vector<MixAction>> events;
    std::map<std::string, int> busByName;
    std::map<std::string, int> parameterByName;
    // Read by LastSoundEventFrame.
    uint64_t lastEventFrame = 0; // the mixer frame of the last post
    struct SwitchGroup
    {
        std::vector<std::string> states; // upper case
        // An index into states; the first state unless the bank named another one.
        int defaultState = 0;
    };
    std::vector<SwitchGroup> switchGroups;
    std::map<std::string, int> groupByName;

    struct GameObject
    {
        SoundTransform transform;
        // Set by SetSoundSwitch. Cleared with the banks because group indexes restart from zero.
        std::map<int, int> switches; // group, state
    };
    std::map<SoundObjectId, GameObject> objects;
    SoundPlayingId nextPlayingId = 1;
};

// Constructed on first use and shared by the audio callback, which reaches the state only through
// this function.
SoundState& State()
{
    static SoundState state;
    return state;
}

// Index 0 is always Master, stored under its upper-case key.
void ResetBuses(SoundState& s)
{
    s.world.buses.assign(1, MixBus{});
    s.busByName.clear();
    s.busByName["MASTER"] = 0;
}

// Stops every voice and forgets every bank. Caller holds the lock.
void ForgetBanks(SoundState& s)
{
    // Voices are reset first because they point at the sounds and clips freed below.
    for (MixVoice& voice : s.world.voices)
        voice = MixVoice{};
    s.sounds.clear();
    s.soundByName.clear();
    s.events.clear();
    s.switchGroups.clear();
    s.groupByName.clear();
    // Group indexes are reused by the next bank, so per-object choices would point at the wrong
    // groups.
    for (auto& entry : s.objects)
        entry.second.switches.clear();
    s.loadedBanks.clear();
    s.clips.clear();
    s.clipSamples = 0;
    ResetBuses(s);
}

// Returns the existing index, or appends a new value. A parameter that already exists keeps its
// current value. Example: one bank declares Speed with default 1, at index 0 with value 1. A later
// bank declaring "speed" with default 5 gets index 0 back, and the value stays 1.
int ParameterIndex(SoundState& s, const std::string& name, float defaultValue)
{
    const std::string key = Upper(name);
    auto found = s.parameterByName.find(key);
    if (found != s.parameterByName.end())
        return found->second;
    s.world.parameters.push_back(defaultValue);
    int index = static_cast<int>(s.world.parameters.size()) - 1;
    s.parameterByName[key] = index;
    return index;
}

// The object's state picks a case only when that case has a clip; otherwise the sound's own file
// is used, which may be null.
const SoundClip* ChooseClip(const MixSound& sound, int switchState)
{
    if (sound.switchGroup >= 0 && switchState >= 0 && size_t(switchState) < sound.cases.size() &&
        sound.cases[size_t(switchState)])
        return sound.cases[size_t(switchState)];
    return sound.clip;
}

// -1 for a sound that is no switch. The object's own choice wins, and an object that is
// unregistered or has no choice gets the group's default.
int SwitchStateOf(const SoundState& s, const MixSound& sound, SoundObjectId object)
{
    if (sound.switchGroup < 0)
        return -1;
    auto found = s.objects.find(object);
    if (found != s.objects.end())
    {
        auto state = found->second.switches.find(sound.switchGroup);
        if (state != found->second.switches.end())
            return state->second;
    }
    return s.switchGroups[size_t(sound.switchGroup)].defaultState;
}

// Each success holds one reference on SDL's audio subsystem; on failure that reference is given
// back here. The callback holds s.lock for the whole mix, so work done under the lock on the
// game's thread delays the audio.
bool OpenOutput(const SoundEngineSettings& settings, SoundState& s, std::string& error)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        error = SDL_GetError();
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = settings.sampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(settings.bufferFrames);
    // length is in bytes; one stereo 16-bit frame is four, so 4096 bytes mix 1024 frames.
    want.callback = [](void*, Uint8* stream, int length) {
        SoundState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        MixInto(state.world, reinterpret_cast<int16_t*>(stream), size_t(length) / (2 * sizeof(int16_t)));
    };
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts our 16-bit stereo to whatever the device wants.
    s.output = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (s.output == 0)
    {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    s.audioSubsystem = true;
    return true;
}
}

std::string CurrentSoundLanguage()
{
    return State().language;
}

// The slot count is fixed here and never grows; a second call fails until TermSoundMemory.
SoundResult InitSoundMemory(const SoundMemorySettings& settings)
{
    SoundState& s = State();
    if (s.memory || settings.maxVoices == 0)
        return SoundResult::Fail;
    std::lock_guard<std::mutex> guard(s.lock);
    s.world.voices.assign(settings.maxVoices, MixVoice{});
    s.memory = true;
    return SoundResult::Success;
}

// The engine is stopped first if it runs, so the mixer never sees the voices vanish.
void TermSoundMemory()
{
    SoundState& s = State();
    if (s.world.running)
        TermSoundEngine();
    std::lock_guard<std::mutex> guard(s.lock);
    s.world.voices.clear();
    s.memory = false;
}

// Needs the voices. Resets the buses to Master alone.
SoundResult CreateSoundStreams(const SoundStreamSettings& settings)
{
    SoundState& s = State();
    if (!s.memory)
        return SoundResult::NotInitialized;
    if (s.streams)
        return SoundResult::Fail;
    std::lock_guard<std::mutex> guard(s.lock);
    s.streamSettings = settings;
    ResetBuses(s);
    s.streams = true;
    return SoundResult::Success;
}

void DestroySoundStreams()
{
    SoundState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    ForgetBanks(s);
    s.language.clear();
    s.streams = false;
}

// Returns 0 unless streams exist, the settings ask for blocking, a hook is given and no device is
// open.
uint32_t CreateSoundDevice(const SoundDeviceSettings& settings, SoundFileIO* hook)
{
    SoundState& s = State();
    if (!s.streams || !settings.blocking || !hook || s.deviceId != 0)
        return 0;
    s.deviceId = ++s.lastDeviceId;
    return s.deviceId;
}

// An id other than the current device's is ignored.
void DestroySoundDevice(uint32_t deviceId)
{
    SoundState& s = State();
    if (deviceId != 0 && deviceId == s.deviceId)
        s.deviceId = 0;
}

SoundFileIO* GetSoundFileResolver()
{
    return State().resolver;
}

void SetSoundFileResolver(SoundFileIO* resolver)
{
    State().resolver = resolver;
}

SoundResult SetSoundLanguage(const std::string& language)
{
    SoundState& s = State();
    if (!s.streams)
        return SoundResult::NotInitialized;
    s.language = language;
    return SoundResult::Success;
}

// Needs memory and streams. bufferFrames is capped at 65535 because it goes into SDL's 16-bit
// samples field.
SoundResult InitSoundEngine(const SoundEngineSettings& settings, std::string& fallbackReason)
{
    SoundState& s = State();
    fallbackReason.clear();
    if (!s.memory || !s.streams)
        return SoundResult::NotInitialized;
    if (s.world.running || settings.sampleRate <= 0 || settings.bufferFrames <= 0 || settings.bufferFrames > 65535)
        return SoundResult::Fail;

    if (!OpenOutput(settings, s, fallbackReason))
    {
        // No sound card: the game's sound logic keeps running against SDL's silent output.
        std::string dummyError;
        // The dummy driver is forced only for this attempt and the hint is reset afterwards, so a
        // later start tries real hardware again. fallbackReason keeps the first error, with the
        // second appended when both fail.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        bool opened = OpenOutput(settings, s, dummyError);
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        if (!opened)
        {
            fallbackReason += "; " + dummyError;
            return SoundResult::Fail;
        }
    }
    {
        // The world is ready before the device is unpaused; the device stays paused until the call
        // below, so the callback never mixes a half-set world.
        std::lock_guard<std::mutex> guard(s.lock);
        s.world.outputRate = settings.sampleRate;
        s.world.mixBuffer.assign(size_t(settings.bufferFrames) * 2, 0.0f);
        s.world.framesMixed = 0;
        s.world.running = true;
    }
    // Test hook run after running is set and before audio starts.
    if (s.startStall)
        s.startStall();
    SDL_PauseAudioDevice(s.output, 0);
    return SoundResult::Success;
}

// Releases the device and subsystem reference, then clears banks, objects, parameters and
// listener, and drops the flags. Voices and stream settings stay for another InitSoundEngine.
void TermSoundEngine()
{
    SoundState& s = State();
    // Closing waits for the mixer to finish its call, which takes the lock: never close holding it.
    if (s.output != 0)
        SDL_CloseAudioDevice(s.output);
    s.output = 0;
    if (s.audioSubsystem)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.audioSubsystem = false;
    std::lock_guard<std::mutex> guard(s.lock);
    ForgetBanks(s); // banks live in the running engine; their curves index the parameters cleared below
    s.objects.clear();
    // Parameter values outlive a clear of the banks, not the engine.
    s.world.parameters.clear();
    s.parameterByName.clear();
    s.world.hasListener = false;
    s.world.running = false;
    s.world.music = false;
    s.world.spatial = false;
    s.world.outputRate = 0;
}

// Sets only the flag the mixer reads.
SoundResult InitSoundMusic()
{
    SoundState& s = State();
    if (!s.world.running)
        return SoundResult::NotInitialized;
    std::lock_guard<std::mutex> guard(s.lock);
    s.world.music = true;
    return SoundResult::Success;
}

void TermSoundMusic()
{
    SoundState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.world.music = false;
}

SoundResult InitSpatialSound(const SpatialSoundSettings& settings)
{
    SoundState& s = State();
    if (!s.world.running)
        return SoundResult::NotInitialized;
    // The comparisons are negated so that a NaN setting fails too.
    if (!(settings.panWidth >= 0.0f && settings.panWidth <= 1.0f) || !(settings.distanceScale > 0.0f))
        return SoundResult::Fail;
    std::lock_guard<std::mutex> guard(s.lock);
    s.world.panWidth = settings.panWidth;
    s.world.distanceScale = settings.distanceScale;
    s.world.spatial = true;
    return SoundResult::Success;
}

bool IsSoundEngineRunning()
{
    return State().world.running;
}

// reason is written only on failure. The mixer's lock is taken only for the commit, so a slow
// decode does not stall audio.
SoundResult LoadSoundBank(const std::string& fileName, std::string* reason)
{
    SoundState& s = State();
    std::string error;
    auto fail = [&](SoundResult result, const std::string& why) {
        if (reason)
            *reason = why;
        return result;
    };
    if (!s.world.running)
        return fail(SoundResult::NotInitialized, "the sound engine is not running");
    const std::string bankKey = Upper(fileName);
    if (std::find(s.loadedBanks.begin(), s.loadedBanks.end(), bankKey) != s.loadedBanks.end())
        return SoundResult::Success;
    std::vector<unsigned char> bytes;
    // A missing resolver counts as a missing file.
    if (!s.resolver || !s.resolver->ReadFile(fileName, kMaxSoundBankFileBytes, bytes))
        return fail(SoundResult::FileNotFound, "no file \"" + fileName + "\"");
    SoundBankText bank;
    if (!ParseSoundBank(bytes, bank, error))
        return fail(SoundResult::InvalidFile, error);

    // Decode every new file first, so a bad one leaves the engine as it was. Files are known by their
    // normal name: one file named several ways is decoded and held once.
    std::map<std::string, std::unique_ptr<SoundClip>> newClips;
    size_t newSamples = 0;
    StopPoll stop;
    // Decodes a file unless its normal name is held already or earlier in this bank; an empty name
    // needs nothing. The budget left is the engine's limit minus what is held and pending, floored
    // at 0: with a limit of 1000, 800 held and 150 pending, 50 remain.
    auto need = [&](const std::string& file) -> SoundResult {
        std::string normal;
        if (file.empty())
            return SoundResult::Success;
        if (!NormalSoundFileName(file, normal))
            return fail(SoundResult::InvalidFile, "sound file name outside the bank folder: \"" + file + "\"");
        if (s.clips.count(normal) || newClips.count(normal))
            return SoundResult::Success;
        if (stop.Requested())
            return fail(SoundResult::Stopped, "stopped: the game is stopping");
        std::vector<unsigned char> data;
        if (!s.resolver->ReadFile(normal, kMaxSoundClipFileBytes, data))
            return fail(SoundResult::FileNotFound, "no sound file \"" + file + "\"");
        auto clip = std::make_unique<SoundClip>();
        const size_t left = s.streamSettings.maxDecodedSamples - std::min(s.streamSettings.maxDecodedSamples,
                                                                           s.clipSamples + newSamples);
        if (!DecodeSoundClip(data, *clip, error, std::min(left, kMaxSoundSamples), &stop))
        {
            // A decode cut short by a stop request reports Stopped, not a bad file.
            const SoundResult result = stop.Requested() ? SoundResult::Stopped : SoundResult::InvalidFile;
            return fail(result, "\"" + file + "\": " + error);
        }
        newSamples += clip->samples.size();
        newClips[normal] = std::move(clip);
        return SoundResult::Success;
    };
    for (const SoundText& sound : bank.sounds)
    {
        if (SoundResult result = need(sound.file); result != SoundResult::Success)
            return result;
        for (const auto& entry : sound.cases)
            if (SoundResult result = need(entry.second); result != SoundResult::Success)
                return result;
    }
    // Counted after decoding, so the whole bank's files are measured together.
    if (s.clips.size() + newClips.size() > s.streamSettings.maxCachedFiles)
        return fail(SoundResult::Fail, "more sound files than the engine holds");

    // Names must resolve against what is loaded plus this bank, in the bank's own order.
    std::map<std::string, int> groups = s.groupByName;
    std::map<std::string, int> buses = s.busByName;
    std::map<std::string, std::vector<std::string>> groupStates;
    for (const auto& entry : s.groupByName)
        groupStates[entry.first] = s.switchGroups[size_t(entry.second)].states;
    int nextGroup = static_cast<int>(s.switchGroups.size());
    for (const SoundSwitchGroupText& group : bank.switchGroups)
    {
        // Duplicates fail, whether against loaded banks or within this bank.
        if (group.states.empty() || groups.count(Upper(group.name)))
            return fail(SoundResult::InvalidFile, "switch group \"" + group.name + "\" is empty or known already");
        groups[Upper(group.name)] = nextGroup++;
        std::vector<std::string>& states = groupStates[Upper(group.name)];
        for (const std::string& state : group.states)
            states.push_back(Upper(state));
    }
    int nextBus = static_cast<int>(s.world.buses.size());
    for (const SoundBusText& bus : bank.buses)
    {
        const std::string key = Upper(bus.name);
        // A parent must be known already, from loaded banks or earlier in this bank, so a bus
        // listed before its parent fails. A bus of a loaded bank may be named again.
        if (key != "MASTER" && !buses.count(Upper(bus.parent)))
            return fail(SoundResult::InvalidFile, "bus \"" + bus.name + "\" has no parent \"" + bus.parent + "\"");
        if (!buses.count(key))
            buses[key] = nextBus++;
    }
    std::map<std::string, bool> bankSounds;
    for (const SoundText& sound : bank.sounds)
    {
        const std::string where = "sound \"" + sound.name + "\": ";
        if (!buses.count(Upper(sound.bus)))
            return fail(SoundResult::InvalidFile, where + "no bus \"" + sound.bus + "\"");
        if (!sound.switchGroup.empty())
        {
            auto states = groupStates.find(Upper(sound.switchGroup));
            if (states == groupStates.end())
                return fail(SoundResult::InvalidFile, where + "no switch group \"" + sound.switchGroup + "\"");
            for (const auto& entry : sound.cases)
                if (std::find(states->second.begin(), states->second.end(), Upper(entry.first)) ==
                    states->second.end())
                    return fail(SoundResult::InvalidFile, where + "no state \"" + entry.first + "\"");
        }
        // Lets events name sounds of this bank as well as loaded ones.
        bankSounds[Upper(sound.name)] = true;
    }
    for (const SoundEventText& event : bank.events)
        for (const SoundActionText& action : event.actions)
            if (!bankSounds.count(Upper(action.sound)) && !s.soundByName.count(Upper(action.sound)))
                return fail(SoundResult::InvalidFile,
                            "event \"" + event.name + "\": no sound \"" + action.sound + "\"");

    // Everything resolves: commit.
    std::lock_guard<std::mutex> guard(s.lock);
    // Every name has resolved, so nothing from here on can fail.
    for (auto& entry : newClips)
        s.clips[entry.first] = std::move(entry.second);
    s.clipSamples += newSamples;
    auto clipOf = [&](const std::string& file) -> const SoundClip* {
        std::string normal;
        return NormalSoundFileName(file, normal) ? s.clips[normal].get() : nullptr;
    };
    // A parameter named only by a curve is created with the value 0.
    auto curvesOf = [&](const std::vector<SoundCurveText>& texts) {
        std::vector<MixCurve> curves;
        for (const SoundCurveText& text : texts)
            curves.push_back({ParameterIndex(s, text.parameter, 0.0f), text.points});
        return curves;
    };
    for (const SoundParameterText& parameter : bank.parameters)
        ParameterIndex(s, parameter.name, parameter.defaultValue);
    for (const SoundSwitchGroupText& text : bank.switchGroups)
    {
        SoundState::SwitchGroup group;
        for (const std::string& state : text.states)
            group.states.push_back(Upper(state));
        // A default that is empty or not among the states falls back to index 0, the first state.
        auto fallback = std::find(group.states.begin(), group.states.end(), Upper(text.defaultState));
        group.defaultState = fallback == group.states.end() ? 0 : int(fallback - group.states.begin());
        s.groupByName[Upper(text.name)] = static_cast<int>(s.switchGroups.size());
        s.switchGroups.push_back(std::move(group));
    }
    for (const SoundBusText& text : bank.buses)
    {
        const std::string key = Upper(text.name);
        // A bus already known keeps its index, and its parent, volume and curves are replaced, so
        // sounds of earlier banks on it follow the change.
        if (!s.busByName.count(key))
        {
            s.busByName[key] = static_cast<int>(s.world.buses.size());
            s.world.buses.push_back(MixBus{});
        }
        MixBus& bus = s.world.buses[size_t(s.busByName[key])];
        bus.parent = key == "MASTER" ? -1 : s.busByName[Upper(text.parent)];
        bus.volume = text.volume;
        bus.curves = curvesOf(text.curves);
    }
    for (const SoundText& text : bank.sounds)
    {
        MixSound sound;
        sound.clip = clipOf(text.file);
        sound.bus = s.busByName[Upper(text.bus)];
        sound.volume = text.volume;
        sound.loop = text.loop;
        sound.positional = text.positional;
        sound.minDistance = text.minDistance;
        sound.maxDistance = text.maxDistance;
        sound.curves = curvesOf(text.curves);
        if (!text.switchGroup.empty())
        {
            sound.switchGroup = s.groupByName[Upper(text.switchGroup)];
            const auto& states = s.switchGroups[size_t(sound.switchGroup)].states;
            // One slot for every state, null where the bank gives no case, so ChooseClip falls
            // back to the sound's file.
            sound.cases.assign(states.size(), nullptr);
            for (const auto& entry : text.cases)
                sound.cases[size_t(std::find(states.begin(), states.end(), Upper(entry.first)) - states.begin())] =
                    clipOf(entry.second);
        }
        s.sounds.push_back(std::move(sound));
        // A name loaded before is now looked up to this sound; the earlier MixSound stays in the
        // deque, and events committed before still point at it.
        s.soundByName[Upper(text.name)] = &s.sounds.back();
    }
    for (const SoundEventText& text : bank.events)
    {
        std::vector<MixAction> actions;
        for (const SoundActionText& action : text.actions)
            actions.push_back({action.type, s.soundByName[Upper(action.sound)]});
        s.events[Upper(text.name)] = std::move(actions);
    }
    s.loadedBanks.push_back(bankKey);
    return SoundResult::Success;
}

SoundResult ClearSoundBanks()
{
    SoundState& s = State();
    if (!s.world.running)
        return SoundResult::NotInitialized;
    std::lock_guard<std::mutex> guard(s.lock);
    ForgetBanks(s);
    return SoundResult::Success;
}

// emplace leaves an existing object untouched: registering again keeps its transform and switches.
SoundResult RegisterSoundObject(SoundObjectId object)
{
    SoundState& s = State();
    if (!s.world.running)
        return SoundResult::NotInitialized;
    s.objects.emplace(object, SoundState::GameObject{});
    return SoundResult::Success;
}

namespace
{
// Caller holds the lock.
void LetGo(SoundState& s, SoundObjectId object)
{
    // A loop is let go by letting its current cycle finish. Paused or pausing voices are ended now
    // because nothing else would end them.
    for (MixVoice& voice : s.world.voices)
    {
        if (!voice.inUse || voice.object != object)
            continue;
        voice.loop = false; // a loop plays out its current cycle
        if (voice.paused || voice.after == MixVoice::After::Pause)
            voice.ended = true;
    }
    if (s.world.hasListener && s.world.listener == object)
        s.world.hasListener = false;
}
}

SoundResult UnregisterSoundObject(SoundObjectId object, uint64_t* atFrame)
{
    SoundState& s = State();
    if (!s.world.running)
        return SoundResult::NotInitialized;
    // The objects map belongs to the game's thread only, so it is changed before the lock is
    // taken.
    if (!s.objects.erase(object))
        return SoundResult::UnknownObject;
    std::lock_guard<std::mutex> guard(s.lock);
    LetGo(s, object);
    if (atFrame)
        *atFrame = s.world.framesMixed;
    return SoundResult::Success;
}

SoundResult UnregisterAllSoundObjects()
{
    SoundState& s = State();
    if (!s.world.running)
        return SoundResult::NotInitialized;
    std::lock_guard<std::mutex> guard(s.lock);
    for (const auto& entry : s.objects)
        LetGo(s, entry.first);
    s.objects.clear();
    return SoundResult::Success;
}

SoundResult SetDefaultSoundListener(SoundObjectId object)
{
    SoundState& s = State();
    if (!s.world.running)
        return SoundResult::NotInitialized;
    auto found = s.objects.find(object);
    if (found == s.objects.end())
        return SoundResult::UnknownObject;
    std::lock_guard<std::mutex> guard(s.lock);
    s.world.hasListener = true;
    s.world.listener = object;
    // The transform at this moment; SetSoundObjectTransform keeps it current afterwards.
    s.world.listenerTransform = found->second.transform;
    return SoundResult::Success;
}

SoundResult RegisterSpatialListener(SoundObjectId object)
{
    // Needs InitSpatialSound as well as a running engine.
    if (!State().world.spatial)
        return SoundResult::NotInitialized;
    return SetDefaultSoundListener(object);
}

SoundResult SetSoundObjectTransform(SoundObjectId object, const SoundTransform& transform)
{
    SoundState& s = State();
    if (!s.world.running)
        return SoundResult::NotInitialized;
    auto found = s.objects.find(object);
    if (found == s.objects.end())
        return SoundResult::UnknownObject;
    found->second.transform = transform;
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.world.hasListener && s.world.listener == object)
        s.world.listenerTransform = transform;
    // Playing voices of the object take the new position too.
    for (MixVoice& voice : s.world.voices)
        if (voice.inUse && voice.object == object)
            voice.position = transform.position;
    return SoundResult::Success;
}

SoundResult GetSoundObjectTransform(SoundObjectId object, SoundTransform& transform)
{
    SoundState& s = State();
    auto found = s.objects.find(object);
    if (found == s.objects.end())
        return SoundResult::UnknownObject;
    transform = found->second.transform;
    return SoundResult::Success;
}

// Every action of one post shares one playing id. The counter skips InvalidPlayingId when it
// wraps. An id is returned even if no action starts a voice.
SoundPlayingId PostSoundEvent(const std::string& eventName, SoundObjectId object, uint64_t* atFrame)
{
    SoundState& s = State();
    if (!s.world.running)
        return InvalidPlayingId;
    auto event = s.events.find(Upper(eventName));
    auto target = s.objects.find(object);
    if (event == s.events.end() || target == s.objects.end())
        return InvalidPlayingId;

    std::lock_guard<std::mutex> guard(s.lock);
    s.lastEventFrame = s.world.framesMixed;
    if (atFrame)
        *atFrame = s.world.framesMixed;
    SoundPlayingId playingId = s.nextPlayingId++;
    if (s.nextPlayingId == InvalidPlayingId)
        s.nextPlayingId = 1;
    for (const MixAction& action : event->second)
    {
        auto matches = [&](const MixVoice& voice) {
            // Ended voices are skipped even though they still hold their slot.
            return voice.inUse && !voice.ended && voice.object == object && voice.sound == action.sound;
        };
        switch (action.type)
        {
        case SoundActionType::Play:
        {
            // A paused (or pausing) voice of the sound comes back rather than a second one starting.
            bool resumed = false;
            for (MixVoice& voice : s.world.voices)
                if (matches(voice) && (voice.paused || voice.after == MixVoice::After::Pause))
                {
                    FadeIn(voice);
                    resumed = true;
                }
            if (resumed)
                break;
            const SoundClip* clip = ChooseClip(*action.sound, SwitchStateOf(s, *action.sound, object));
            if (!clip)
                break; // a switch with no case for the object's state plays nothing
            // Only slots that are not inUse are free; ended slots stay taken until
            // RenderSoundAudio.
            auto free = std::find_if(s.world.voices.begin(), s.world.voices.end(),
                                     [](const MixVoice& voice) { return !voice.inUse; });
            if (free == s.world.voices.end())
                break; // every voice is busy: the newest sound is the one dropped
            *free = MixVoice{};
            free->inUse = true;
            free->playingId = playingId;
            free->object = object;
            free->sound = action.sound;
            free->clip = clip;
            free->switchState = SwitchStateOf(s, *action.sound, object);
            free->loop = action.sound->loop;
            free->position = target->second.transform.position;
            break;
        }
        case SoundActionType::Pause:
            for (MixVoice& voice : s.world.voices)
                if (matches(voice) && !voice.paused)
                    FadeOut(voice, MixVoice::After::Pause);
            break;
        case SoundActionType::Resume:
            for (MixVoice& voice : s.world.voices)
                if (matches(voice) && (voice.paused || voice.after == MixVoice::After::Pause))
                    FadeIn(voice);
            break;
        case SoundActionType::Stop:
            for (MixVoice& voice : s.world.voices)
                if (matches(voice))
                {
                    // A paused voice is silent, so it ends without a fade.
                    if (voice.paused)
                        voice.ended = true;
                    else
                        FadeOut(voice, MixVoice::After::Stop);
                }
            break;
        }
    }
    return playingId;
}

// Unknown group or state reports UnknownName before the object is checked. The choice is kept for
// later plays and copied into the object's playing voices of that group.
SoundResult SetSoundSwitch(const std::string& group, const std::string& state, SoundObjectId object,
                           uint64_t* atFrame)
{
    SoundState& s = State();
    if (!s.world.running)
        return SoundResult::NotInitialized;
    auto groupFound = s.groupByName.find(Upper(group));
    if (groupFound == s.groupByName.end())
        return SoundResult::UnknownName;
    const auto& states = s.switchGroups[size_t(groupFound->second)].states;
    auto stateFound = std::find(states.begin(), states.end(), Upper(state));
    if (stateFound == states.end())
        return SoundResult::UnknownName;
    auto target = s.objects.find(object);
    if (target == s.objects.end())
        return SoundResult::UnknownObject;
    const int stateIndex = static_cast<int>(stateFound - states.begin());
    target->second.switches[groupFound->second] = stateIndex;
    std::lock_guard<std::mutex> guard(s.lock);
    for (MixVoice& voice : s.world.voices)
        if (voice.inUse && voice.object == object && voice.sound->switchGroup == groupFound->second)
            voice.switchState = stateIndex;
    if (atFrame)
        *atFrame = s.world.framesMixed;
    return SoundResult::Success;
}

// An unknown name creates the parameter, with this value as its first value.
SoundResult SetSoundParameter(const std::string& name, float value)
{
    SoundState& s = State();
    if (!s.world.running)
        return SoundResult::NotInitialized;
    std::lock_guard<std::mutex> guard(s.lock);
    s.world.parameters[size_t(ParameterIndex(s, name, value))] = value;
    return SoundResult::Success;
}

SoundResult GetSoundParameter(const std::string& name, float& value)
{
    SoundState& s = State();
    if (!s.world.running)
        return SoundResult::NotInitialized;
    // parameterByName is changed only on the game's thread, so it is read here before the lock is
    // taken.
    auto found = s.parameterByName.find(Upper(name));
    if (found == s.parameterByName.end())
        return SoundResult::UnknownName;
    std::lock_guard<std::mutex> guard(s.lock);
    value = s.world.parameters[size_t(found->second)];
    return SoundResult::Success;
}

SoundResult RenderSoundAudio()
{
    SoundState& s = State();
    if (!s.world.running)
        return SoundResult::NotInitialized;
    std::lock_guard<std::mutex> guard(s.lock);
    // Only slots freed here become free for Play again.
    for (MixVoice& voice : s.world.voices)
        if (voice.inUse && voice.ended)
            voice = MixVoice{};
    return SoundResult::Success;
}

int CountSoundVoices(SoundObjectId object)
{
    SoundState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // Ended voices are not counted, even before their slots are freed.
    return static_cast<int>(std::count_if(s.world.voices.begin(), s.world.voices.end(), [&](const MixVoice& voice) {
        return voice.inUse && !voice.ended && voice.object == object;
    }));
}

uint64_t SoundFramesMixed()
{
    SoundState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.world.framesMixed;
}

uint64_t LastSoundEventFrame()
{
    SoundState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.lastEventFrame;
}

// Test hook run inside InitSoundEngine; an empty function turns it off.
void SetSoundStartStall(std::function<void()> stall)
{
    State().startStall = std::move(stall);
}
}
