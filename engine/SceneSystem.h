// SceneSystem: owns the current scene and the pending one. Switches and restarts happen at the start of
// its update, never inside ChangeScene, so a switch requested mid-frame finishes that frame first. A load
// that a stop request cuts short ends the game after that frame; the scene is neither updated nor drawn.
#pragma once

#include <string>

#include "engine/BaseScene.h"
#include "engine/BaseSystem.h"

namespace R37
{
class DeserializedScene;

class SceneSystem : public BaseSystem
{
public:
    SceneSystem();
    ~SceneSystem() override;

    void Read(Stream& stream) override; // "Starting Scene"
    void Initialize() override;
    void Update(float dt) override;
    void Render() override;
    void Exit() override;
    void DrawImGui() override;

    // The scene made from "Data/Scenes/" + name + ".json" becomes pending; a pending scene that never
    // became current is deleted. The running scene's own name reloads it as a new scene.
    DeserializedScene* ChangeScene(const std::string& sceneName);
    template <typename T>
    T* ChangeScene()
    {
        T* scene = new T();
        SetPending(scene);
        return scene;
    }

    BaseScene* current = nullptr; // owned
    BaseScene* pending = nullptr; // owned; the same as current once switched
    // A scene has been updated since start-up whole: no stop request cut its load or its objects' start.
    // Until then the game holds no state of its own to save.
    bool sceneCompleted = false;

private:
    void SetPending(BaseScene* scene);
    void PerformSwitch();
    // The current scene was cut short by a stop request: the game ends after this frame without it.
    void EndCutShort();
};
}
