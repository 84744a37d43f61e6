// A small world for menus: the systems the buttons, their effects and the slider reach (input actions
// bound to keys, events, window, graphics, sound, controller, scenes, saves), an object manager for the
// menus, and frames run by hand. Keys are set in InputSystem's state, as the window's message hook
// would; the looks are sprite sources made here, with no picture behind them.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/AliasSystem.h"
#include "engine/ControllerInputSystem.h"
#include "engine/EngineCore.h"
#include "engine/EventSystem.h"
#include "engine/InputSystem.h"
#include "engine/Object.h"
#include "engine/ObjectManager.h"
#include "engine/PlatformSystem.h"
#include "engine/SceneSystem.h"
#include "engine/Transform.h"
#include "engine/audio/WwiseAudio.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteSource.h"
#include "gameplay/SaveSystem.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowTesting.h"
#include "ui/BaseButton.h"
#include "ui/BaseButtonEffect.h"

namespace R37::Testing
{
// Key codes of the bindings below (virtual-key numbers).
constexpr int kUp = 'W', kDown = 'S', kLeft = 'A', kRight = 'D', kUse = 'E';

// Writes down what its button tells it, with the frame number.
class ProbeEffect : public BaseButtonEffect
{
public:
    explicit ProbeEffect(std::vector<std::string>* log_ = nullptr) : BaseButtonEffect("ProbeEffect"), log(log_) {}
    BaseComponent* Clone() const override { return new ProbeEffect(*this); }
    void OnSelect() override { Note("select"); }
    void OnUnselect() override { Note("unselect"); }
    void OnInteract() override { Note("use"); }
    void Note(const std::string& what)
    {
        if (log)
            log->push_back(GetOwner()->name + " " + what);
    }
    std::vector<std::string>* log;
};

class MenuWorld : public testing::Test
{
protected:
    void SetUp() override
    {
        previousFolder = engine.dataFolder;
        engine.dataFolder = folder.path + "/";
        events = engine.AddSystem<EventSystem>();
        input = engine.AddSystem<InputSystem>();
        controller = engine.AddSystem<ControllerInputSystem>();
        aliases = engine.AddSystem<AliasSystem>();
        for (auto [action, key] : {std::pair{"UP", kUp}, {"DOWN", kDown}, {"LEFT", kLeft}, {"RIGHT", kRight},
                                   {"INTERACT", kUse}})
            aliases->AddKeyAlias(action, static_cast<char>(key));
        platform = engine.AddSystem<PlatformSystem>();
        graphics = engine.AddSystem<GraphicsSystem>();
        audio = engine.AddSystem<WwiseAudio>();
        scenes = engine.AddSystem<SceneSystem>();
        saves = engine.AddSystem<SaveSystem>();
    }

    void TearDown() override
    {
        manager.Exit();
        // The sound system never started here, so its shutdown would only report that.
        engine.systems.erase(std::remove(engine.systems.begin(), engine.systems.end(), audio), engine.systems.end());
        delete audio;
        ResetEngine();
        engine.dataFolder = previousFolder;
    }

    // One frame with exactly these keys down (the previous frame's keys become the previous state).
    void Frame(const std::vector<int>& keys = {}, float dt = 1.0f / 60.0f)
    {
        for (int key = 0; key < 256; ++key)
        {
            input->previousKeys[key] = input->currentKeys[key];
            input->currentKeys[key] = false;
        }
        for (int key : keys)
            input->currentKeys[key] = true;
        manager.Update(dt);
        ++frame;
    }

    // An object under parent (none: a root) with a Transform and the given components. Call Start on the
    // root once the tree is built.
    Object* Make(const std::string& objectName, Object* parent, std::vector<BaseComponent*> components = {})
    {
        Object* object = new Object(objectName);
        object->AddComponent(new Transform());
        for (BaseComponent* component : components)
            object->AddComponent(component);
        if (parent)
        {
            object->parent = parent;
            parent->children.push_back(object);
        }
        return object;
    }

    // A menu item: a sprite that shows the plain or lit look, a button with those looks, then effects.
    BaseButton* Item(const std::string& itemName, Object* menu, std::vector<BaseComponent*> effects = {},
                     bool active = false)
    {
        BaseButton* button = new BaseButton();
        button->isActive = active;
        button->unselectSprite = &plain;
        button->selectSprite = &lit;
        std::vector<BaseComponent*> components{new Sprite(), button};
        components.insert(components.end(), effects.begin(), effects.end());
        Make(itemName, menu, components);
        return button;
    }

    // Hands the tree to the manager; everything starts in the next frame.
    void Start(Object* root) { manager.AddObject(root); }

    static const SpriteSource* Shown(BaseButton* button)
    {
        return button->GetOwner()->GetComponent<Sprite>()->spriteSource;
    }

    EngineCore& engine = EngineCore::GetInstance();
    TempFolder folder;
    std::string previousFolder;
    EventSystem* events = nullptr;
    InputSystem* input = nullptr;
    ControllerInputSystem* controller = nullptr;
    AliasSystem* aliases = nullptr;
    PlatformSystem* platform = nullptr;
    GraphicsSystem* graphics = nullptr;
    WwiseAudio* audio = nullptr;
    SceneSystem* scenes = nullptr;
    SaveSystem* saves = nullptr;
    ObjectManager manager;
    int frame = 0;
    SpriteSource plain{"Plain.png"};
    SpriteSource lit{"Lit.png"};
};
}
