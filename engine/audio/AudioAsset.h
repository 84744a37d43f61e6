// AudioAsset: a sound as the game names it ("Rain"), standing for the sound-engine events of the banks
// that share that name after their action ("PLAY_RAIN", "PAUSE_RAIN"). It records which actions exist.
// Every asset is made while the sound engine starts; after that the library gets no new names.
#pragma once

#include <map>
#include <string>

#include "engine/BaseAsset.h"

namespace R37
{
// Set once the banks' information has been read; from then on LoadAsset refuses.
extern bool audioAssetsSealed;

class AudioAsset : public BaseAsset
{
public:
    enum ActionCode : int
    {
        ActionPlay = 0,
        ActionPause = 1,
        ActionOther = 2 // any other action the banks name
    };

    explicit AudioAsset(const std::string& assetName);

    // A new asset supporting nothing yet, or null (logged) once the assets are sealed.
    static AudioAsset* LoadAsset(const std::string& assetName);
    // Marks the action (any case) as provided by the banks; null assets are ignored.
    static void AddAction(AudioAsset* asset, const std::string& actionName);

    bool Supports(ActionCode code) const;

    std::map<int, bool> actions; // action code -> provided; PLAY and PAUSE always present
};
}
