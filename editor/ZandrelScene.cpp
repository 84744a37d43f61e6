/*
 * A small test scene. Initialize registers a named-event listener and makes a player object,
 * Update turns R into a restart and P into a tenfold time scale, and Exit switches off the
 * inventory and goal systems.
 */
#include "editor/ZandrelScene.h"

#include <iostream>

#include "editor/TestSceneContent.h"
#include "engine/EngineCore.h"
#include "engine/GenericEvent.h"
#include "engine/InputSystem.h"
#include "engine/ObjectFactorySystem.h"
#include "gameplay/GoalSystem.h"
#include "gameplay/ResourceInventorySystem.h"

namespace R37
{
ZandrelScene::ZandrelScene() : BaseScene("ZandrelScene") {}

ZandrelScene::~ZandrelScene() = default;

void ZandrelScene::Initialize()
{
    AddListener(nullptr, &ZandrelScene::TestListenFunction);
    if (ObjectFactorySystem* factory = EngineCore::GetInstance().GetSystem<ObjectFactorySystem>())
        manager.AddObject(factory->MakeObject(TestSceneContent::player));
}

void ZandrelScene::Update(float)
{
    InputSystem* input = EngineCore::GetInstance().GetSystem<InputSystem>();
    if (!input)
        return;
    if (input->IsKeyDown('R'))
        restart = true;
    // timeScale is assigned rather than multiplied, so further presses keep it at 10.
    if (input->IsKeyDown('P'))
        timeScale = 10.0f;
}

void ZandrelScene::Exit()
{
    EngineCore& engine = EngineCore::GetInstance();
    if (ResourceInventorySystem* inventory = engine.GetSystem<ResourceInventorySystem>())
        inventory->enabled = false;
    if (GoalSystem* goals = engine.GetSystem<GoalSystem>())
        goals->enabled = false;
}

void ZandrelScene::TestListenFunction(GenericEvent* event)
{
    // Only events named exactly "Goal2DisplayKey" print their name; any other event reaching this
    // handler prints the wrong-key line.
    if (event->name == "Goal2DisplayKey")
        std::cout << "Test Listen Function in Zandrel Scene " << event->name << std::endl;
    else
        std::cout << "Wrong key for Test Listen Function in Zandrel Scene\n";
}
}
