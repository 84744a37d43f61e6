/*
 * Records which sound-engine actions the banks provide for each named audio asset. LoadAsset makes
 * assets only until the sound system sets audioAssetsSealed. AddAction then marks actions by name,
 * ignoring case, and Supports answers lookups from the emitters.
 */
#include "engine/audio/AudioAsset.h"

#include <cctype>

#include "engine/TraceSystem.h"

namespace R37
{
// A plain global. The sound system sets it after reading the banks' information file, and nothing
// here clears it.
bool audioAssetsSealed = false;

AudioAsset::AudioAsset(const std::string& assetName) : BaseAsset(assetName)
{
    // Both entries start false, so a sound that the banks never name for play or pause reads as
    // unsupported.
    actions[ActionPlay] = false;
    actions[ActionPause] = false;
}

AudioAsset* AudioAsset::LoadAsset(const std::string& assetName)
{
    if (audioAssetsSealed)
    {
        Trace(2) << "[AudioAsset] LoadAsset: Initilization already complete, cannot load new asset.\n";
        return nullptr;
    }
    AudioAsset* asset = new AudioAsset(assetName);
    Trace(1) << "[AudioAsset] LoadAsset: {" << assetName << "} loaded sucessfully.\n";
    return asset;
}

void AudioAsset::AddAction(AudioAsset* asset, const std::string& actionName)
{
    if (!asset)
        return;
    std::string upper = actionName;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Example: "pause" becomes "PAUSE" and code 1, and "Stop" becomes code 2. Every other action
    // shares that one entry.
    int code = upper == "PLAY" ? ActionPlay : upper == "PAUSE" ? ActionPause : ActionOther;
    asset->actions[code] = true;
}

bool AudioAsset::Supports(ActionCode code) const
{
    auto found = actions.find(code);
    // A missing key and a false entry both count as unsupported.
    return found != actions.end() && found->second;
}
}
