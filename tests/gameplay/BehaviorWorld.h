// A small running world for the game's behaviours: events, a scene with its object manager, the object
// factory, the command-animation and audio libraries and the save system, all in a temporary working directory.
// Objects are added to the current scene and started by the next Frame, as in the game.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/AssetLibrarySystem.h"
#include "engine/BaseScene.h"
#include "engine/EngineCore.h"
#include "engine/EventSystem.h"
#include "engine/GenericEvent.h"
#include "engine/Object.h"
#include "engine/ObjectFactorySystem.h"
#include "engine/SceneSystem.h"
#include "engine/Stream.h"
#include "engine/Transform.h"
#include "engine/audio/AudioAsset.h"
#include "engine/graphics/CommandAnimationAsset.h"
#include "gameplay/SaveSystem.h"
#include "tests/support/TempFolder.h"

namespace R37::Testing
{
class EmptyScene : public BaseScene
{
public:
    EmptyScene() : BaseScene("Empty") {}
};

// Reads a component's settings from JSON text, as an archetype block would.
inline void ReadJson(Serializable& target, const std::string& text)
{
    Stream stream;
    *stream.Json() = nlohmann::json::parse(text);
    target.Read(stream);
}

inline nlohmann::json WriteJson(Serializable& source)
{
    Stream stream;
    source.Write(stream);
    return *stream.Json();
}

class BehaviorWorld : public testing::Test
{
protected:
    void SetUp() override
    {
        events = Add(new EventSystem());
        scenes = Add(new SceneSystem());
        animations = Add(new AssetLibrarySystem<const CommandAnimationAsset>());
        // Sounds are named freely here: no banks were read.
        sealedBefore = audioAssetsSealed;
        audioAssetsSealed = false;
        sounds = Add(new AssetLibrarySystem<AudioAsset>());
        factory = Add(new ObjectFactorySystem());
        factory->Initialize();
        saves = Add(new SaveSystem());
        saves->gameSavePath = folder.path + "/GameSave.json";
        saves->settingsSavePath = folder.path + "/SettingsSave.json";
        folder.Write("SettingsSave.json", "{}");
        LoadGameRemembering({});
        scenes->ChangeScene<EmptyScene>();
        scenes->Update(0.0f);
    }

    void TearDown() override
    {
        EngineCore& engine = EngineCore::GetInstance();
        for (auto system = added.rbegin(); system != added.rend(); ++system)
        {
            (*system)->Exit();
            engine.systems.erase(std::remove(engine.systems.begin(), engine.systems.end(), *system),
                                 engine.systems.end());
            delete *system;
        }
        audioAssetsSealed = sealedBefore;
    }

    template <typename T>
    T* Add(T* system)
    {
        added.push_back(system);
        return EngineCore::GetInstance().AddSystem(system);
    }

    // Loads a game save that remembers these events, as at the start of a run. The first call, from
    // SetUp, also starts recording.
    void LoadGameRemembering(const std::vector<std::string>& remembered)
    {
        folder.Write("GameSave.json", nlohmann::json{{"Events", remembered}}.dump());
        if (!started)
            saves->Initialize();
        else
            saves->LoadGame();
        started = true;
    }

    // An object at `at` holding a Transform and the given components, started by the next Frame.
    Object* Place(const std::string& objectName, std::vector<BaseComponent*> components, Vec2 at = {})
    {
        Object* object = new Object(objectName);
        Transform* transform = new Transform();
        transform->translation = at;
        object->AddComponent(transform);
        for (BaseComponent* component : components)
            object->AddComponent(component);
        Manager().AddObject(object);
        return object;
    }

    // The scene, then the save system, as the game orders them.
    void Frame(float dt)
    {
        scenes->Update(dt);
        saves->Update(dt);
    }

    void Send(const std::string& eventName)
    {
        GenericEvent event(eventName);
        events->Send(&event);
    }

    ObjectManager& Manager() { return scenes->current->manager; }

    bool IsLive(const std::string& objectName) { return Manager().FindObject(objectName) != nullptr; }

    TempFolder folder;
    WorkingDirectory workingDirectory{folder.path};
    std::vector<BaseSystem*> added;
    EventSystem* events = nullptr;
    SceneSystem* scenes = nullptr;
    AssetLibrarySystem<const CommandAnimationAsset>* animations = nullptr;
    AssetLibrarySystem<AudioAsset>* sounds = nullptr;
    bool sealedBefore = false;
    ObjectFactorySystem* factory = nullptr;
    SaveSystem* saves = nullptr;
    bool started = false;
};
}
