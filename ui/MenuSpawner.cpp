/*
 * At Initialize, picks the "Save Menu" or the "No Save Menu" archetype by the SaveSystem's
 * savePresent flag. It builds that menu through the object factory into the manager that owns this
 * object, then destroys this object.
 */
#include "ui/MenuSpawner.h"

#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/ObjectFactorySystem.h"
#include "engine/ObjectManager.h"
#include "engine/Stream.h"
#include "gameplay/SaveSystem.h"

namespace R37
{
MenuSpawner::MenuSpawner() : BaseBehavior("MenuSpawner") {}

MenuSpawner::~MenuSpawner() = default;

void MenuSpawner::Read(Stream& stream)
{
    stream.Read("Save Menu", saveMenu);
    stream.Read("No Save Menu", noSaveMenu);
}

void MenuSpawner::Write(Stream& stream)
{
    stream.Write("Save Menu", saveMenu);
    stream.Write("No Save Menu", noSaveMenu);
}

void MenuSpawner::Initialize()
{
    EngineCore& engine = EngineCore::GetInstance();
    // Without the save system there is no save to continue.
    SaveSystem* saves = engine.GetSystem<SaveSystem>();
    // A reference to the chosen member; the archetype name is not copied.
    const std::string& menu = saves && saves->savePresent ? saveMenu : noSaveMenu;

    Object* object = GetOwner();
    ObjectManager* manager = object ? dynamic_cast<ObjectManager*>(object->owner) : nullptr;
    ObjectFactorySystem* factory = engine.GetSystem<ObjectFactorySystem>();
    if (manager && factory)
        manager->AddObject(factory->MakeObject(menu, false, "NULL"));
    // Destroyed whether or not a menu was spawned, so the spawner does not stay in the scene.
    if (object)
        object->Destroy();
}
}
