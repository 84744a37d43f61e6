/*
 * Turns a bank's JSON bytes into SoundBankText and evaluates the level curves built from it.
 * ParseSoundBank parses the bytes and hands the tree to ReadBank. ReadBank walks the parameters,
 * switch groups, buses, sounds and events in that fixed order. It throws on a missing required
 * member (at), a value of the wrong type (get), an unknown action or a sound with nothing to play.
 * ParseSoundBank catches every such exception, reports its text, and resets the bank, so a caller
 * never sees a half-read bank.
 */
#include "platform/SoundBank.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace R37::Platform
{
namespace
{
using Json = nlohmann::json;

// Optional members keep their default; a member of the wrong type throws, and the bank fails.
template <typename T>
void Optional(const Json& object, const char* key, T& target)
{
    auto found = object.find(key);
    if (found != object.end())
        target = found->get<T>();
}

// A missing key yields a shared static empty array, so the caller's loop runs zero times; a key
// that is present but holds no array throws.
const Json& Array(const Json& object, const char* key)
{
    static const Json empty = Json::array();
    auto found = object.find(key);
    if (found == object.end())
        return empty;
    if (!found->is_array())
        throw std::runtime_error(std::string("\"") + key + "\" is not an array");
    return *found;
}

std::vector<SoundCurveText> ReadCurves(const Json& object)
{
    std::vector<SoundCurveText> curves;
    for (const Json& element : Array(object, "Curves"))
    {
        SoundCurveText curve;
        curve.parameter = element.at("Parameter").get<std::string>();
        for (const Json& point : Array(element, "Points"))
            curve.points.emplace_back(point.at(0).get<float>(), point.at(1).get<float>());
        // A stable sort keeps points with equal values in file order. Example:
        // [[0,a],[0.5,0],[0.5,1]] evaluated at 0.5 gives 0, and at 0.6 gives 1, which makes a
        // step.
        std::stable_sort(curve.points.begin(), curve.points.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        curves.push_back(std::move(curve));
    }
    return curves;
}

SoundActionType ActionType(const std::string& name)
{
    if (name == "Play")
        return SoundActionType::Play;
    if (name == "Pause")
        return SoundActionType::Pause;
    if (name == "Resume")
        return SoundActionType::Resume;
    if (name == "Stop")
        return SoundActionType::Stop;
    throw std::runtime_error("unknown action \"" + name + "\"");
}

void ReadBank(const Json& root, SoundBankText& bank)
{
    if (!root.is_object())
        throw std::runtime_error("a bank is a JSON object");
    for (const Json& element : Array(root, "Parameters"))
    {
        SoundParameterText parameter;
        parameter.name = element.at("Name").get<std::string>();
        Optional(element, "Default", parameter.defaultValue);
        bank.parameters.push_back(parameter);
    }
    for (const Json& element : Array(root, "Switch Groups"))
    {
        SoundSwitchGroupText group;
        group.name = element.at("Name").get<std::string>();
        group.states = element.at("States").get<std::vector<std::string>>();
        Optional(element, "Default", group.defaultState);
        bank.switchGroups.push_back(group);
    }
    for (const Json& element : Array(root, "Buses"))
    {
        SoundBusText bus;
        bus.name = element.at("Name").get<std::string>();
        Optional(element, "Parent", bus.parent);
        Optional(element, "Volume", bus.volume);
        bus.curves = ReadCurves(element);
        bank.buses.push_back(bus);
    }
    for (const Json& element : Array(root, "Sounds"))
    {
        SoundText sound;
        sound.name = element.at("Name").get<std::string>();
        Optional(element, "File", sound.file);
        Optional(element, "Switch", sound.switchGroup);
        if (auto cases = element.find("Cases"); cases != element.end())
            for (auto& [state, file] : cases->items())
                sound.cases.emplace_back(state, file.get<std::string>());
        Optional(element, "Bus", sound.bus);
        Optional(element, "Volume", sound.volume);
        Optional(element, "Loop", sound.loop);
        Optional(element, "Positional", sound.positional);
        Optional(element, "Min Distance", sound.minDistance);
        Optional(element, "Max Distance", sound.maxDistance);
        sound.curves = ReadCurves(element);
        // A sound passes with a file, or with both a switch and at least one case; a switch
        // without a file may still leave states without a clip.
        if (sound.file.empty() && (sound.switchGroup.empty() || sound.cases.empty()))
            throw std::runtime_error("sound \"" + sound.name + "\" has no file");
        bank.sounds.push_back(std::move(sound));
    }
    for (const Json& element : Array(root, "Events"))
    {
        SoundEventText event;
        event.name = element.at("Name").get<std::string>();
        for (const Json& action : Array(element, "Actions"))
            event.actions.push_back(
                {ActionType(action.at("Type").get<std::string>()), action.at("Sound").get<std::string>()});
        bank.events.push_back(std::move(event));
    }
}
}

bool ParseSoundBank(const std::vector<unsigned char>& bytes, SoundBankText& bank, std::string& error)
{
    // The bank is reset first so that nothing from a previous bank survives into this one.
    bank = SoundBankText{};
    try
    {
        ReadBank(Json::parse(bytes.begin(), bytes.end()), bank);
        return true;
    }
    catch (const std::exception& failure)
    {
        error = failure.what();
        // A throw can land midway through ReadBank, so the partly filled bank is discarded.
        bank = SoundBankText{};
        return false;
    }
}

// Linear interpolation between neighbouring points. Example: with points (0,0) and (10,1), the
// value 5 gives 0+1*5/10=0.5; -3 gives the first gain 0; 20 gives the last gain 1.
float EvaluateSoundCurve(const std::vector<std::pair<float, float>>& points, float value)
{
    if (points.empty())
        return 1.0f;
    if (value <= points.front().first)
        return points.front().second;
    for (size_t i = 1; i < points.size(); ++i)
    {
        const auto& [x1, y1] = points[i];
        if (value <= x1)
        {
            const auto& [x0, y0] = points[i - 1];
            // With equal values x0 and x1, the division is skipped and the right point's gain is
            // used.
            return x1 > x0 ? y0 + (y1 - y0) * (value - x0) / (x1 - x0) : y1;
        }
    }
    return points.back().second;
}
}
