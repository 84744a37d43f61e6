/*
 * Holds a list of Shift-key scene switches, filled by Read from start-up data or by code through
 * AddSceneLoadCheat. Update fires them from the keyboard and DrawImGui from a grid of buttons.
 * Each cheat's load closure looks up the scene system when it runs, not when it is made.
 */
#include "editor/SceneLoadCheatSystem.h"

#include <imgui.h>

#include "engine/InputSystem.h"
#include "engine/Stream.h"
#include "platform/WindowMessages.h"

namespace R37
{
SceneLoadCheatSystem::SceneLoadCheatSystem() : BaseSystem("SceneLoadCheatSystem") {}

SceneLoadCheatSystem::~SceneLoadCheatSystem() = default;

void SceneLoadCheatSystem::Read(Stream& stream)
{
    Stream scenes;
    if (!stream.Read("Scenes", scenes))
        return;
    for (Stream& element : scenes)
    {
        std::string sceneName;
        std::string key;
        // An element missing either member is skipped; an empty Key gives code 0, which Update
        // never fires.
        if (!element.Read("Name", sceneName) || !element.Read("Key", key))
            continue;
        // The character's code as it stands: "m" is 109, a keypad key, not M.
        AddSceneLoadCheat(key.empty() ? 0 : static_cast<uint8_t>(key[0]), sceneName);
    }
}

void SceneLoadCheatSystem::Update(float)
{
    EngineCore& engine = EngineCore::GetInstance();
    InputSystem* input = engine.GetSystem<InputSystem>();
    if (!input || !input->IsKeyDown(Platform::VirtualKey::Shift))
        return;
    // Each load replaces the pending scene: when several fire, the last one wins.
    for (size_t i = 0; i < cheats.size(); ++i)
        if (cheats[i].key != 0 && input->IsKeyTriggered(cheats[i].key) && cheats[i].load)
            cheats[i].load();
    if (input->IsKeyTriggered('R'))
    {
        SceneSystem* scenes = engine.GetSystem<SceneSystem>();
        if (scenes && scenes->current)
            scenes->current->restart = true;
    }
}

void SceneLoadCheatSystem::DrawImGui()
{
    for (size_t i = 0; i < cheats.size(); ++i)
    {
        if (ImGui::Button(cheats[i].sceneName.c_str()) && cheats[i].load)
            cheats[i].load();
        // Four to a row; a button named like the last cheat ends its row too.
        const bool rowFull = (i + 1) % buttonsPerRow == 0;
        if (!rowFull && cheats[i].sceneName != cheats.back().sceneName)
            ImGui::SameLine();
    }
}

void SceneLoadCheatSystem::AddSceneLoadCheat(uint8_t key, const std::string& sceneName)
{
    // sceneName is captured by value, so the closure keeps its own copy after the caller's string
    // is gone.
    cheats.push_back(SceneLoadCheat{sceneName, key, [sceneName] {
                                        if (SceneSystem* scenes = EngineCore::GetInstance().GetSystem<SceneSystem>())
                                            scenes->ChangeScene(sceneName);
                                    }});
}
}
