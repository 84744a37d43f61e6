// The behaviour world with an inventory of WOOD, STONE and BERRY, the goal system, and a listener that
// records every GenericEvent with its sender.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/EventListener.h"
#include "engine/GenericEvent.h"
#include "gameplay/GoalSystem.h"
#include "gameplay/ResourceInventorySystem.h"
#include "tests/gameplay/BehaviorWorld.h"
#include "tests/gameplay/InventoryTesting.h"

namespace R37::Testing
{
class EventRecorder : public EventListener
{
public:
    EventRecorder() { AddListener(nullptr, &EventRecorder::OnEvent); }
    void OnEvent(GenericEvent* event)
    {
        names.push_back(event->name);
        senders.push_back(event->sender);
    }
    void Clear()
    {
        names.clear();
        senders.clear();
    }
    std::vector<std::string> names;
    std::vector<const void*> senders;
};

class GoalWorld : public BehaviorWorld
{
protected:
    void SetUp() override
    {
        BehaviorWorld::SetUp();
        inventory = Add(new ResourceInventorySystem());
        ReadBlock(*inventory, R"({"Item Types": [{"Name": "WOOD"}, {"Name": "STONE"}, {"Name": "BERRY"}]})");
        goals = Add(new GoalSystem());
        recorder = std::make_unique<EventRecorder>();
    }
    void TearDown() override
    {
        recorder.reset();
        BehaviorWorld::TearDown();
    }

    // Takes a system out of the engine as its Exit would, before the scene's objects go.
    void RemoveSystem(BaseSystem* system)
    {
        EngineCore& engine = EngineCore::GetInstance();
        system->Exit();
        engine.systems.erase(std::remove(engine.systems.begin(), engine.systems.end(), system), engine.systems.end());
        added.erase(std::remove(added.begin(), added.end(), system), added.end());
        delete system;
    }

    void Hold(const std::string& item, int count) { inventory->AddItem(item, count - inventory->GetItemCount(item)); }

    ResourceInventorySystem* inventory = nullptr;
    GoalSystem* goals = nullptr;
    std::unique_ptr<EventRecorder> recorder;
};
}
