/*
 * Loads a command timeline from "./Data/Animations/<name>.json". Each element of "Commands" is
 * either parsed by ReadCommand or, when it names an "Animation", expanded by AppendInclude.
 * AppendInclude goes through the asset library, which can lead back into LoadAsset for the
 * included name. loadingNames holds the names on the current chain of loads so that a cycle is
 * cut. After reading, the commands are sorted stably by time.
 */
#include "engine/graphics/CommandAnimationAsset.h"

#include <algorithm>
#include <set>

#include "engine/AssetLibrarySystem.h"
#include "engine/DataName.h"
#include "engine/EngineCore.h"
#include "engine/Stream.h"

namespace R37
{
namespace
{
// Pairs the text used in the files with its command type.
struct CommandName
{
    const char* text;
    CommandType type;
};

// Searched in order by ParseCommandType, and the first matching text wins.
const CommandName kCommandNames[] = {
    {"Position", CommandType::Position},        {"Rotation", CommandType::Rotation},
    {"Scale", CommandType::Scale},              {"Alpha", CommandType::Alpha},
    {"Color", CommandType::Color},              {"Sprite Index", CommandType::SpriteIndex},
    {"Effect Combo", CommandType::EffectCombo}, {"NULL", CommandType::None},
    {"", CommandType::None},
};

// Names whose files are being read, innermost last: an include of one of them would never end.
std::set<std::string> loadingNames;

// The included animation's commands, shifted to start at the include's time.
void AppendInclude(Stream& element, const std::string& includedName, std::vector<AnimationCommand>& commands)
{
    // The start stays 0 when the include has no "Time".
    float start = 0.0f;
    element.Read("Time", start);
    auto* library = EngineCore::GetInstance().GetSystem<AssetLibrarySystem<const CommandAnimationAsset>>();
    const CommandAnimationAsset* included = library ? library->GetAsset(includedName) : nullptr;
    // A missing library, or an include that does not load, such as one cut by the cycle check,
    // adds nothing.
    if (!included)
        return;
    for (AnimationCommand command : included->commands)
    {
        // Example: an included command at 0.5 under an include with "Time" 2 lands at 2.5.
        command.time += start;
        commands.push_back(command);
    }
}

// Reads one plain command element. Its combo reads its own keys from the same element.
AnimationCommand ReadCommand(Stream& element)
{
    AnimationCommand command;
    std::string typeText;
    element.Read("Command Type", typeText);
    command.type = CommandAnimationAsset::ParseCommandType(typeText);
    element.Read("Time", command.time);
    element.Read("Lerp Scale", command.lerpScale);
    element.Read("Value", command.value);
    command.combo.Read(element);
    return command;
}
}

CommandAnimationAsset::~CommandAnimationAsset() = default;

// A linear search over kCommandNames.
CommandType CommandAnimationAsset::ParseCommandType(const std::string& text)
{
    for (const CommandName& entry : kCommandNames)
        if (text == entry.text)
            return entry.type;
    Trace(2) << "[CommandAnimationAsset] Command type not read correctly: \"" << text << "\"\n";
    return CommandType::None;
}

CommandAnimationAsset* CommandAnimationAsset::LoadAsset(const std::string& name)
{
    // Without this an animation that includes itself, directly or through others, recurses until the
    // stack runs out.
    if (loadingNames.count(name))
    {
        Trace(2) << "[CommandAnimationAsset] Animation \"" << name << "\" includes itself; the include is skipped.\n";
        return nullptr;
    }
    if (!AcceptDataName(name, "CommandAnimationAsset", "animation", "./Data/Animations/"))
        return nullptr;
    Stream stream("./Data/Animations/" + name + ".json");
    if (!stream.IsValid())
        return nullptr;

    // The name is inserted only after the file opened, so the early returns above leave nothing
    // behind. It is erased after the reading, so an animation included twice in separate places
    // still loads both times.
    loadingNames.insert(name);
    auto* asset = new CommandAnimationAsset(name);
    Stream list;
    if (stream.Read("Commands", list))
        for (Stream& element : list)
        {
            std::string includedName;
            if (element.Read("Animation", includedName))
                AppendInclude(element, includedName, asset->commands);
            else
                asset->commands.push_back(ReadCommand(element));
        }
    loadingNames.erase(name);

    // Includes are appended where they appear, so this sort interleaves them with the file's own
    // commands. Example: a command at 1.0 and an included one at 0.5 end up in the order 0.5, 1.0.
    std::stable_sort(asset->commands.begin(), asset->commands.end(),
                     [](const AnimationCommand& a, const AnimationCommand& b) { return a.time < b.time; });
    return asset;
}
}
