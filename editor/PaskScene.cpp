/*
 * Builds a test scene from two factory objects, greys the clear colour and switches the inventory
 * back on. Each frame it spins named objects and turns key presses into inventory gifts and window
 * sizes. Update runs the object manager itself before looking objects up by name, and Exit resets
 * part of the clear colour.
 */
#include "editor/PaskScene.h"

#include <cmath>

#include "editor/TestSceneContent.h"
#include "engine/EngineCore.h"
#include "engine/InputSystem.h"
#include "engine/Object.h"
#include "engine/ObjectFactorySystem.h"
#include "engine/PlatformSystem.h"
#include "engine/RandomNumberSystem.h"
#include "engine/Transform.h"
#include "engine/graphics/GraphicsSystem.h"
#include "gameplay/ResourceInventorySystem.h"

namespace R37
{
PaskScene::PaskScene() : BaseScene("PaskScene") {}

PaskScene::~PaskScene() = default;

void PaskScene::Initialize()
{
    EngineCore& engine = EngineCore::GetInstance();
    if (ObjectFactorySystem* factory = engine.GetSystem<ObjectFactorySystem>())
    {
        Object* children = factory->MakeObject(TestSceneContent::childObjects);
        // The child-object root is moved to the origin whatever its archetype placed, and marked
        // dirty so its transform is recomputed.
        if (Transform* transform = children ? children->GetComponent<Transform>() : nullptr)
        {
            transform->translation = Vec2{0.0f, 0.0f};
            transform->isDirty = true;
        }
        manager.AddObject(children);
        manager.AddObject(factory->MakeObject(TestSceneContent::critters));
    }
    if (GraphicsSystem* graphics = engine.GetSystem<GraphicsSystem>())
    {
        Color& clear = graphics->d3d.clearColor;
        clear.r = clear.g = clear.b = 0.5f;
    }
    // ZandrelScene switches the inventory off when it ends; this scene gives it back.
    if (ResourceInventorySystem* inventory = engine.GetSystem<ResourceInventorySystem>())
        inventory->enabled = true;
}

void PaskScene::Update(float dt)
{
    manager.Update(dt);

    // Degrees per second of each named object.
    const struct
    {
        const char* objectName;
        float rate;
    } spins[] = {{"Tree", 150.0f}, {"Player", 15.0f}, {"Mushroom", 15.0f}, {"Stone", 300.0f}};
    for (const auto& spin : spins)
    {
        Object* object = manager.FindObject(spin.objectName);
        Transform* transform = object ? object->GetComponent<Transform>() : nullptr;
        if (!transform)
            continue;
        // fmod keeps the angle below 360: at 350 degrees, a Stone given 0.05 s at 300 per second
        // reaches 365, which wraps to 5.
        transform->rotation = std::fmod(transform->rotation + dt * spin.rate, 360.0f);
        transform->isDirty = true;
    }

    EngineCore& engine = EngineCore::GetInstance();
    InputSystem* input = engine.GetSystem<InputSystem>();
    if (!input)
        return;
    // If either of these or the input system is missing, every gift key does nothing.
    ResourceInventorySystem* inventory = engine.GetSystem<ResourceInventorySystem>();
    RandomNumberSystem* random = engine.GetSystem<RandomNumberSystem>();
    const struct
    {
        int key;
        const char* item;
    } gifts[] = {{'J', "Mushroom"}, {'K', "Wood"}, {'L', "Stone"}};
    for (const auto& gift : gifts)
        if (inventory && random && input->IsKeyTriggered(gift.key))
            inventory->AddItem(gift.item, random->RandomInt(1, 6));

    PlatformSystem* platform = engine.GetSystem<PlatformSystem>();
    const struct
    {
        int key;
        Vec2 size;
    } sizes[] = {{'Z', {1280.0f, 540.0f}}, {'X', {960.0f, 540.0f}}, {'C', {640.0f, 480.0f}}};
    for (const auto& size : sizes)
        if (platform && input->IsKeyTriggered(size.key))
            platform->SetWindowSize(size.size);
}

void PaskScene::Exit()
{
    // Green stays at the 0.5 Initialize set.
    if (GraphicsSystem* graphics = EngineCore::GetInstance().GetSystem<GraphicsSystem>())
        graphics->d3d.clearColor.r = graphics->d3d.clearColor.b = 0.0f;
}
}
