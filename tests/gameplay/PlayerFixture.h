// A small world for the player's behaviours: events, keys and the four direction actions plus
// "INTERACT" bound to keys, an object manager to put objects in, and frames run by hand. Keys are set
// in InputSystem's state directly, as the window's message hook would.
#pragma once

#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "engine/AliasSystem.h"
#include "engine/EngineCore.h"
#include "engine/EventSystem.h"
#include "engine/GenericEvent.h"
#include "engine/InputSystem.h"
#include "engine/Object.h"
#include "engine/ObjectManager.h"
#include "engine/Transform.h"
#include "tests/support/WindowTesting.h"

namespace R37::Testing
{
class PlayerFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        events = engine.AddSystem<EventSystem>();
        input = engine.AddSystem<InputSystem>();
        aliases = engine.AddSystem<AliasSystem>();
        aliases->AddKeyAlias("UP", 'W');
        aliases->AddKeyAlias("DOWN", 'S');
        aliases->AddKeyAlias("LEFT", 'A');
        aliases->AddKeyAlias("RIGHT", 'D');
        aliases->AddKeyAlias("INTERACT", 'E');
    }
    void TearDown() override
    {
        manager.Exit();
        ResetEngine();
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

    void Send(const std::string& name)
    {
        GenericEvent event(name);
        events->Send(&event);
    }

    // An object at a place, owned by the manager once the manager updates.
    Object* Place(const std::string& name, Vec2 translation)
    {
        Object* object = new Object(name);
        Transform* transform = new Transform();
        transform->translation = translation;
        object->AddComponent(transform);
        manager.AddObject(object);
        return object;
    }

    EngineCore& engine = EngineCore::GetInstance();
    EventSystem* events = nullptr;
    InputSystem* input = nullptr;
    AliasSystem* aliases = nullptr;
    ObjectManager manager;
};
}
