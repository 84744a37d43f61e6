// SceneLoadCheatSystem: the developer's Shift chords. Each cheat makes its scene the pending one when its
// key goes down while Shift is held; Shift+R restarts the current scene. Cheats come from the entry point
// (the developer test scenes) and from the start-up block "Scenes" (scene files by name).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/BaseSystem.h"
#include "engine/EngineCore.h"
#include "engine/SceneSystem.h"

namespace R37
{
struct SceneLoadCheat
{
    std::string sceneName; // the button label
    uint8_t key = 0;       // pressed with Shift; 0 never fires
    std::function<void()> load;
};

class SceneLoadCheatSystem : public BaseSystem
{
public:
    SceneLoadCheatSystem();
    ~SceneLoadCheatSystem() override;

    // "Scenes": [{"Name", "Key"}]; the first character of "Key" is the key code, unchanged.
    void Read(Stream& stream) override;
    void Update(float dt) override;
    void DrawImGui() override;

    // Loads the scene file of that name.
    void AddSceneLoadCheat(uint8_t key, const std::string& sceneName);
    // Makes a new scene of class T pending.
    template <typename T>
    void AddSceneLoadCheat(uint8_t key, const std::string& sceneName)
    {
        cheats.push_back(SceneLoadCheat{sceneName, key, [] {
                                            if (SceneSystem* scenes = EngineCore::GetInstance().GetSystem<SceneSystem>())
                                                scenes->ChangeScene<T>();
                                        }});
    }

    std::vector<SceneLoadCheat> cheats; // registration order; never shrinks

    static constexpr int buttonsPerRow = 4;
};
}
