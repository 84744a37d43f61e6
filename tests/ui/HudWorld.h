// The behaviour world with what the heads-up display reads: the inventory (wood, stone, berry), the
// current goal, input actions over hand-set key states, random numbers and the sprite-source library
// (no GPU here, so every picture fails to load and the library says so). HUD objects are built from
// JSON as a scene file would build them, and a listener counts the named events effect combos send.
#pragma once

#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/AliasSystem.h"
#include "engine/AssetLibrarySystem.h"
#include "engine/EventListener.h"
#include "engine/GenericEvent.h"
#include "engine/InputSystem.h"
#include "engine/Object.h"
#include "engine/ObjectFactorySystem.h"
#include "engine/RandomNumberSystem.h"
#include "engine/Stream.h"
#include "engine/graphics/SpriteSource.h"
#include "gameplay/ComponentRegistry.h"
#include "gameplay/GoalSystem.h"
#include "gameplay/ResourceInventorySystem.h"
#include "tests/gameplay/BehaviorWorld.h"
#include "tests/gameplay/InventoryTesting.h"

namespace R37::Testing
{
class EventCounter : public EventListener
{
public:
    EventCounter() { AddListener(nullptr, &EventCounter::OnEvent); }
    void OnEvent(GenericEvent* event) { ++counts[event->name]; }
    int operator[](const std::string& eventName) const
    {
        auto found = counts.find(eventName);
        return found == counts.end() ? 0 : found->second;
    }

    std::map<std::string, int> counts;
};

class HudWorld : public BehaviorWorld
{
protected:
    static constexpr float Step = 1.0f / 60.0f;
    static constexpr int Tab = 0x09; // the virtual-key code of the tab key

    void SetUp() override
    {
        BehaviorWorld::SetUp();
        RegisterComponents(); // the game's prototypes, as the entry point adds them
        input = Add(new InputSystem());
        aliases = Add(new AliasSystem());
        aliases->AddKeyAlias("INVENTORY", static_cast<char>(Tab));
        random = Add(new RandomNumberSystem());
        random->generator.seed(5489);
        sprites = Add(new AssetLibrarySystem<const SpriteSource>());
        inventory = Add(new ResourceInventorySystem());
        ReadBlock(*inventory, R"({"Item Types": [{"Name": "Wood", "Sprite": "ItemWood.png"},
            {"Name": "Stone", "Sprite": "ItemStone.png"}, {"Name": "Berry", "Sprite": "ItemBerry.png"}]})");
        goals = Add(new GoalSystem());
        counter = std::make_unique<EventCounter>();
    }
    void TearDown() override
    {
        counter.reset();
        BehaviorWorld::TearDown();
    }

    // An archetype file below Data/Objects/.
    void WriteArchetype(const std::string& archetypeName, const std::string& json)
    {
        folder.Write("Data/Objects/" + archetypeName + ".json", json);
    }

    // An object tree from a scene file's object entry, added to the scene (started by the next Frame).
    Object* Build(const std::string& json)
    {
        Stream entry;
        *entry.Json() = nlohmann::json::parse(json);
        Object* object = factory->BuildObject(entry, "NULL");
        Manager().AddObject(object);
        return object;
    }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame(Step);
    }

    // Tab pressed during the next frame, released after it.
    void PressTab()
    {
        input->previousKeys[Tab] = false;
        input->currentKeys[Tab] = true;
        Frame(Step);
        input->previousKeys[Tab] = true;
        input->currentKeys[Tab] = false;
    }

    InputSystem* input = nullptr;
    AliasSystem* aliases = nullptr;
    RandomNumberSystem* random = nullptr;
    AssetLibrarySystem<const SpriteSource>* sprites = nullptr;
    ResourceInventorySystem* inventory = nullptr;
    GoalSystem* goals = nullptr;
    std::unique_ptr<EventCounter> counter;
};
}
