/*
 * Keeps cheats in a vector and runs them from two places: Update, which only looks at keys while
 * Ctrl is held, and DrawImGui, where each cheat's button runs it. A cheat with an empty action is
 * skipped in both places.
 */
#include "editor/GeneralCheatSystem.h"

#include <imgui.h>

#include "engine/EngineCore.h"
#include "engine/InputSystem.h"
#include "platform/WindowMessages.h"

namespace R37
{
GeneralCheatSystem::GeneralCheatSystem() : BaseSystem("GeneralCheatSystem") {}

GeneralCheatSystem::~GeneralCheatSystem() = default;

void GeneralCheatSystem::Update(float)
{
    InputSystem* input = EngineCore::GetInstance().GetSystem<InputSystem>();
    // Without an input system no keyboard cheat fires, but the inspector buttons still work.
    if (!input || !input->IsKeyDown(Platform::VirtualKey::Control))
        return;
    // By index: an action may register another cheat.
    for (size_t i = 0; i < cheats.size(); ++i)
        if (input->IsKeyTriggered(cheats[i].virtualKey) && cheats[i].action)
            cheats[i].action();
}

void GeneralCheatSystem::DrawImGui()
{
    for (size_t i = 0; i < cheats.size(); ++i)
        if (ImGui::Button(cheats[i].name.c_str()) && cheats[i].action)
            cheats[i].action();
}

void GeneralCheatSystem::AddCheat(uint8_t virtualKey, std::function<void()> action, const std::string& cheatName)
{
    // Duplicate keys are accepted; pressing such a key runs every matching cheat, in the order
    // they were added.
    cheats.push_back(Cheat{cheatName, virtualKey, std::move(action)});
}
}
