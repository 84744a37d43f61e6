// SoundEngine: our own small sound engine. Banks (JSON text in ".bnk" files, see tools/sounds) hold
// parameters, switch groups, buses, sounds and events; events are posted on game objects and start,
// pause, resume or stop voices, which are mixed on SDL2's audio thread into one stereo device.
// Depends on SDL2 (device, WAV loading), libvorbisfile (Ogg) and nlohmann-json (bank text).
// Cannot: stream from disk (every sound is decoded when its bank loads), unload a single bank, or call
// back when a voice ends. Names of events, parameters, switch groups and states are matched without case.
//
// Every function is called from one thread (the game's); the mixer thread shares the state under one
// lock. The start-up stages are separate calls so a caller can report each one; each stage needs the
// ones before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace R37::Platform
{
class SoundFileIO;

using SoundObjectId = uint64_t;
using SoundPlayingId = uint32_t;
constexpr SoundPlayingId InvalidPlayingId = 0;

enum class SoundResult
{
    Success,
    Fail,           // the stage is already up, or a setting is out of range
    NotInitialized, // a stage this call needs is not running
    FileNotFound,
    InvalidFile,    // a bank or a sound file that cannot be read as one
    UnknownObject,  // the game object is not registered
    UnknownName,    // no event, switch group or state of that name in the loaded banks
    Stopped,        // a stop request ended a long load; nothing of it was kept
};

// --- Start-up stages, in order --------------------------------------------------------------------
struct SoundMemorySettings
{
    uint32_t maxVoices = 64; // voices are a fixed pool, so the mixer never allocates
};
struct SoundStreamSettings
{
    uint32_t maxCachedFiles = 256; // decoded sound files kept by the store
    size_t maxDecodedSamples = size_t(600) * 48000 * 2; // all of them together: ten minutes of 48 kHz stereo
};
struct SoundDeviceSettings
{
    bool blocking = true; // our file I/O reads whole files on the caller's thread: only blocking exists
};
struct SoundEngineSettings
{
    int sampleRate = 44100;
    int bufferFrames = 1024; // frames the mixer renders at each call of the device
};
struct SpatialSoundSettings
{
    float panWidth = 0.7f;    // how far a sound at the edge of its range leans to one side (0..1)
    float distanceScale = 1.0f; // world units to bank distance units
};

// The voice pool.
SoundResult InitSoundMemory(const SoundMemorySettings& settings = {});
void TermSoundMemory();
// The store of banks and decoded sound files.
SoundResult CreateSoundStreams(const SoundStreamSettings& settings = {});
void DestroySoundStreams();
// The file device: files are found through the resolver (see SoundFileIO). 0 when it cannot be made.
uint32_t CreateSoundDevice(const SoundDeviceSettings& settings, SoundFileIO* hook);
void DestroySoundDevice(uint32_t deviceId);
SoundFileIO* GetSoundFileResolver();
void SetSoundFileResolver(SoundFileIO* resolver); // null clears it
// Localised files are looked for under a base path's language folder first.
SoundResult SetSoundLanguage(const std::string& language);
// Opens the output and starts mixing. Without a usable sound device the engine runs on SDL's dummy
// output (silently, at the device's pace); fallbackReason then says why, otherwise it is cleared.
SoundResult InitSoundEngine(const SoundEngineSettings& settings, std::string& fallbackReason);
void TermSoundEngine();
// Loops that follow their switch: a switch container re-chooses its case at each loop boundary.
// Without it a loop keeps the case it started with.
SoundResult InitSoundMusic();
void TermSoundMusic();
// Distance and side: positional sounds fade with distance from the listener and lean towards its side.
// Without it (or without a listener) they play centred at full level.
SoundResult InitSpatialSound(const SpatialSoundSettings& settings = {});
bool IsSoundEngineRunning();

// --- Banks ----------------------------------------------------------------------------------------
// Loads a bank found through the resolver, with every sound file it names, or nothing of it: a bank
// whose text or any of whose sounds cannot be read fails whole, and so does one naming a file outside
// the base paths or whose sound would take the store past its limits. Loading a loaded bank again
// succeeds. Decoding a bank's sounds may take seconds: a stop request ends it (Stopped). reason, when
// given, receives why a load failed.
SoundResult LoadSoundBank(const std::string& fileName, std::string* reason = nullptr);
// Stops every voice and unloads every bank.
SoundResult ClearSoundBanks();

// --- Game objects ---------------------------------------------------------------------------------
// Registering twice does nothing. Unregistering keeps the object's voices going: a one-shot plays to its
// end, a loop ends at the end of its current cycle, and a paused voice (which nothing could resume) stops.
// atFrame, as for PostSoundEvent, receives the mixer frame the unregistration takes effect at.
SoundResult RegisterSoundObject(SoundObjectId object);
SoundResult UnregisterSoundObject(SoundObjectId object, uint64_t* atFrame = nullptr);
SoundResult UnregisterAllSoundObjects();
// One listener: positional sounds are heard relative to it. The spatial form also needs spatial sound.
SoundResult SetDefaultSoundListener(SoundObjectId object);
SoundResult RegisterSpatialListener(SoundObjectId object);

struct SoundVector
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
};
struct SoundTransform
{
    SoundVector front{0.0f, 0.0f, 1.0f};
    SoundVector top{0.0f, 1.0f, 0.0f};
    SoundVector position;
};
SoundResult SetSoundObjectTransform(SoundObjectId object, const SoundTransform& transform);
SoundResult GetSoundObjectTransform(SoundObjectId object, SoundTransform& transform);

// --- Playing --------------------------------------------------------------------------------------
// Runs the event's actions on the object. InvalidPlayingId when the event is unknown or the object is not
// registered; nothing is played then. atFrame, when given, receives the mixer frame the actions take
// effect at, read under the mixer's lock: SoundFramesMixed() read before or after may be a buffer off.
SoundPlayingId PostSoundEvent(const std::string& eventName, SoundObjectId object, uint64_t* atFrame = nullptr);
// atFrame, as for PostSoundEvent, receives the mixer frame the switch takes effect at; a loop takes the
// new case at its first turn after it.
SoundResult SetSoundSwitch(const std::string& group, const std::string& state, SoundObjectId object,
                           uint64_t* atFrame = nullptr);
// Global parameters; a name no bank declares is kept all the same (a later bank may use it).
SoundResult SetSoundParameter(const std::string& name, float value);
SoundResult GetSoundParameter(const std::string& name, float& value);
// Once a frame: returns the voices that ended to the pool.
SoundResult RenderSoundAudio();

// --- Looking on -----------------------------------------------------------------------------------
// Voices alive (playing or paused) on an object.
int CountSoundVoices(SoundObjectId object);
// Stereo frames handed to the device since the engine started: lines up what was done with what was heard.
uint64_t SoundFramesMixed();
// The mixer frame the last event posted took effect at (PostSoundEvent's atFrame), for posts made deep
// inside the game.
uint64_t LastSoundEventFrame();

// --- Tests ----------------------------------------------------------------------------------------
// Runs on the caller's thread as the engine starts, after the output opened and before mixing begins,
// while the output plays silence the mixer does not count: a test stalls here as a slow start-up would.
// Empty (the default) for none.
void SetSoundStartStall(std::function<void()> stall);
}
