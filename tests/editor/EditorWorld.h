// A headless game for the developer tools: the systems the cheats and the test scenes reach, in the
// game's order, with the editor (no window: the UI library runs without back ends), both cheat systems
// and the developer registrations. Keys are set in InputSystem's raw state, as the window's hook would,
// and a frame runs the scene system and then the cheats, as the game orders them.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/DeveloperTools.h"
#include "editor/GeneralCheatSystem.h"
#include "editor/ImGuiSystem.h"
#include "editor/SceneLoadCheatSystem.h"
#include "engine/AssetLibrarySystem.h"
#include "engine/BaseScene.h"
#include "engine/EngineCore.h"
#include "engine/EventListener.h"
#include "engine/EventSystem.h"
#include "engine/GenericEvent.h"
#include "engine/InputSystem.h"
#include "engine/ObjectFactorySystem.h"
#include "engine/RandomNumberSystem.h"
#include "engine/SceneSystem.h"
#include "engine/audio/AudioAsset.h"
#include "engine/graphics/CommandAnimationAsset.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/SpriteSource.h"
#include "gameplay/GoalSystem.h"
#include "gameplay/ResourceInventorySystem.h"
#include "gameplay/SaveSystem.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowTesting.h"

namespace R37::Testing
{
class QuietScene : public BaseScene
{
public:
    QuietScene() : BaseScene("QuietScene") {}
};

// Records the names of the GenericEvents sent while it lives.
class EventLog : public EventListener
{
public:
    EventLog() { AddListener(nullptr, &EventLog::OnEvent); }
    void OnEvent(GenericEvent* event) { names.push_back(event->name); }
    std::vector<std::string> names;
};

class EditorWorld : public testing::Test
{
protected:
    void SetUp() override
    {
        LogCapture quiet(TraceError);
        events = engine.AddSystem<EventSystem>();
        input = engine.AddSystem<InputSystem>();
        random = engine.AddSystem<RandomNumberSystem>();
        graphics = engine.AddSystem<GraphicsSystem>();
        sealedBefore = audioAssetsSealed;
        audioAssetsSealed = false; // sounds are named freely: no banks were read
        sounds = engine.AddSystem<AssetLibrarySystem<AudioAsset>>();
        scenes = engine.AddSystem<SceneSystem>();
        meshes = engine.AddSystem<AssetLibrarySystem<const Mesh>>();
        sheets = engine.AddSystem<AssetLibrarySystem<const SpriteSource>>();
        engine.AddSystem<AssetLibrarySystem<const Font>>();
        engine.AddSystem<AssetLibrarySystem<const CommandAnimationAsset>>();
        factory = engine.AddSystem<ObjectFactorySystem>();
        editor = engine.AddSystem<ImGuiSystem>();
        sceneLoads = engine.AddSystem<SceneLoadCheatSystem>();
        general = engine.AddSystem<GeneralCheatSystem>();
        inventory = engine.AddSystem<ResourceInventorySystem>();
        goals = engine.AddSystem<GoalSystem>();
        saves = engine.AddSystem<SaveSystem>();
        saves->gameSavePath = folder.path + "/GameSave.json";
        saves->settingsSavePath = folder.path + "/SettingsSave.json";
        inventory->items = {{"WOOD", 0, ""}, {"STONE", 0, ""}};

        RegisterDeveloperTools(engine);
        engine.Initialize();
        scenes->ChangeScene<QuietScene>();
        scenes->Update(0.0f);
    }

    void TearDown() override
    {
        LogCapture quiet(TraceError);
        ResetEngine();
        audioAssetsSealed = sealedBefore;
    }

    // The next frame's keys: the ones listed are down, every other key up.
    void Hold(std::initializer_list<int> keys)
    {
        for (int key = 0; key < 256; ++key)
            input->previousKeys[key] = input->currentKeys[key];
        for (int key = 0; key < 256; ++key)
            input->currentKeys[key] = false;
        for (int key : keys)
            input->currentKeys[key] = true;
    }

    // One frame with these keys down: the world first, then the cheats.
    void Frame(std::initializer_list<int> keys, float dt = 1.0f / 60.0f)
    {
        Hold(keys);
        scenes->Update(dt);
        sceneLoads->Update(dt);
        general->Update(dt);
    }

    BaseScene* Current() const { return scenes->current; }

    EngineCore& engine = EngineCore::GetInstance();
    TempFolder folder;
    WorkingDirectory workingDirectory{folder.path};
    bool sealedBefore = false;
    EventSystem* events = nullptr;
    InputSystem* input = nullptr;
    RandomNumberSystem* random = nullptr;
    GraphicsSystem* graphics = nullptr;
    AssetLibrarySystem<AudioAsset>* sounds = nullptr;
    SceneSystem* scenes = nullptr;
    AssetLibrarySystem<const Mesh>* meshes = nullptr;
    AssetLibrarySystem<const SpriteSource>* sheets = nullptr;
    ObjectFactorySystem* factory = nullptr;
    ImGuiSystem* editor = nullptr;
    SceneLoadCheatSystem* sceneLoads = nullptr;
    GeneralCheatSystem* general = nullptr;
    ResourceInventorySystem* inventory = nullptr;
    GoalSystem* goals = nullptr;
    SaveSystem* saves = nullptr;
};

constexpr int Ctrl = 0x11;
constexpr int Shift = 0x10;
}
