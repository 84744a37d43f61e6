// SoundBank: the text of one bank, as read from its file, before anything is decoded or resolved.
// A bank is a JSON object (our own format, written by tools/sounds/build_banks.py):
//   "Parameters":     [{"Name", "Default"}]
//   "Switch Groups":  [{"Name", "States": [...], "Default"}]
//   "Buses":          [{"Name", "Parent", "Volume", "Curves"}]            the bus "Master" always exists
//   "Sounds":         [{"Name", "File" | "Switch" + "Cases": {state: file}, "Bus", "Volume", "Loop",
//                       "Positional", "Min Distance", "Max Distance", "Curves"}]
//   "Events":         [{"Name", "Actions": [{"Type": "Play"|"Pause"|"Resume"|"Stop", "Sound"}]}]
// A curve scales a level by a parameter: {"Parameter", "Points": [[value, gain], ...]}, straight lines
// between points, held flat past the ends.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace R37::Platform
{
struct SoundCurveText
{
    std::string parameter;
    std::vector<std::pair<float, float>> points; // ascending values
};

struct SoundParameterText
{
    std::string name;
    float defaultValue = 0.0f;
};

struct SoundSwitchGroupText
{
    std::string name;
    std::vector<std::string> states;
    std::string defaultState; // empty: the first state
};

struct SoundBusText
{
    std::string name;
    std::string parent = "Master";
    float volume = 1.0f;
    std::vector<SoundCurveText> curves;
};

struct SoundText
{
    std::string name;
    std::string file;        // the sound's file, or the fallback of a switch with no case for a state
    std::string switchGroup; // empty: not a switch
    std::vector<std::pair<std::string, std::string>> cases; // state, file
    std::string bus = "Master";
    float volume = 1.0f;
    bool loop = false;
    bool positional = false;
    float minDistance = 0.0f; // full level up to here
    float maxDistance = 0.0f; // silent from here; 0: no fall-off
    std::vector<SoundCurveText> curves;
};

enum class SoundActionType
{
    Play,   // resumes the sound's paused voice on the object, or starts a new one
    Pause,
    Resume,
    Stop
};

struct SoundActionText
{
    SoundActionType type = SoundActionType::Play;
    std::string sound;
};

struct SoundEventText
{
    std::string name;
    std::vector<SoundActionText> actions;
};

struct SoundBankText
{
    std::vector<SoundParameterText> parameters;
    std::vector<SoundSwitchGroupText> switchGroups;
    std::vector<SoundBusText> buses;
    std::vector<SoundText> sounds;
    std::vector<SoundEventText> events;
};

// False (with the reason) for text that is not a bank: broken JSON, a member of the wrong type, an
// unknown action type, a sound with neither file nor switch.
bool ParseSoundBank(const std::vector<unsigned char>& bytes, SoundBankText& bank, std::string& error);

// The gain of a curve at a value; 1 for a curve without points.
float EvaluateSoundCurve(const std::vector<std::pair<float, float>>& points, float value);
}
