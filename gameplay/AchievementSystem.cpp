/*
 * Reads the achievement list from the start-up stream and, on each update, asks the save system's
 * event memory whether every event an achievement names has occurred. Each achievement that is
 * fully met is logged and removed from the list. The inspector lists the achievements still
 * waiting.
 */
#include "gameplay/AchievementSystem.h"

#include <imgui.h>

#include "engine/EngineCore.h"
#include "engine/Stream.h"
#include "engine/TraceSystem.h"
#include "gameplay/SaveSystem.h"

namespace R37
{
AchievementSystem::AchievementSystem() : BaseSystem("AchievementSystem") {}

AchievementSystem::~AchievementSystem() = default;

void AchievementSystem::Read(Stream& stream)
{
    Stream list;
    if (!stream.Read("Achievements", list))
        return;
    // Each element becomes one entry even when it lacks a key; a missing "Game Event" leaves the
    // list empty.
    for (Stream& element : list)
    {
        Achievement achievement;
        element.Read("Game Event", achievement.gameEvents);
        element.Read("Steam API Name", achievement.name);
        achievements.push_back(achievement);
    }
}

void AchievementSystem::Update(float)
{
    SaveSystem* saves = EngineCore::GetInstance().GetSystem<SaveSystem>();
    if (!saves)
        return;
    // i advances only when an achievement stays, because erasing slides the next one into slot i.
    for (size_t i = 0; i < achievements.size();)
    {
        const Achievement& achievement = achievements[i];
        size_t happened = 0;
        for (const std::string& eventName : achievement.gameEvents)
            if (saves->HasEventOccurred(eventName))
                ++happened;
        if (happened != achievement.gameEvents.size())
        {
            ++i;
            continue;
        }
        Trace(1) << "[AchievementSystem] achievement Triggered: " << achievement.name << "\n";
        achievements.erase(achievements.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void AchievementSystem::DrawImGui()
{
    ImGui::Text("achievements:");
    ImGui::Indent();
    for (size_t i = 0; i < achievements.size(); ++i)
        ImGui::Text("%2.i. %s", static_cast<int>(i + 1), achievements[i].name.c_str());
    ImGui::Unindent();
}
}
