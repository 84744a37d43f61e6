// AchievementSystem: watches the achievements declared in the start-up file. One is reached when every
// event it names is in the save system's event memory; reaching it writes one log line (level 1) and
// drops it from the list, so each is reached at most once a run. Nothing is saved or sent anywhere: the
// event memory is saved, so earlier runs' achievements are reached again in the first update.
#pragma once

#include <string>
#include <vector>

#include "engine/BaseSystem.h"

namespace R37
{
class AchievementSystem : public BaseSystem
{
public:
    struct Achievement
    {
        std::string name;                    // "Steam API Name"
        std::vector<std::string> gameEvents; // "Game Event"; empty: reached at the first check
    };

    AchievementSystem();
    ~AchievementSystem() override;

    // Appends "Achievements"; those already listed stay.
    void Read(Stream& stream) override;
    void Update(float dt) override;
    void DrawImGui() override;

    std::vector<Achievement> achievements; // file order; only shrinks after start-up
};
}
