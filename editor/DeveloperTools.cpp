/*
 * Wires developer tooling into the engine: an object-list window on the editor, Ctrl cheats on the
 * general cheat system, and number-key scene loads on the scene-load cheat system. Small helpers
 * look systems up through the engine singleton and quietly do nothing when one is absent. The
 * heavier actions clear archetypes, reload asset libraries, flag the current scene to restart,
 * send named events or change every inventory item.
 */
#include "editor/DeveloperTools.h"

#include "editor/GeneralCheatSystem.h"
#include "editor/HobrinScene.h"
#include "editor/ImGuiSystem.h"
#include "editor/OrvelScene.h"
#include "editor/PaskScene.h"
#include "editor/SceneLoadCheatSystem.h"
#include "editor/VexaScene.h"
#include "editor/ZandrelScene.h"
#include "engine/AssetLibrarySystem.h"
#include "engine/BaseCollider.h"
#include "engine/EngineCore.h"
#include "engine/EventSystem.h"
#include "engine/GenericEvent.h"
#include "engine/Object.h"
#include "engine/ObjectFactorySystem.h"
#include "engine/Physics.h"
#include "engine/PlatformSystem.h"
#include "engine/SceneSystem.h"
#include "engine/Transform.h"
#include "engine/graphics/CommandAnimationAsset.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/SpriteSource.h"
#include "gameplay/ResourceInventorySystem.h"
#include "gameplay/SaveSystem.h"
#include "platform/Window.h"

namespace R37
{
namespace
{
// A shortcut for the singleton's system lookup; every caller here checks the result for null.
template <typename T>
T* Find()
{
    return EngineCore::GetInstance().GetSystem<T>();
}

// Every name the library holds, asked for again once the library has forgotten them all.
template <typename A>
void ReloadLibrary()
{
    AssetLibrarySystem<A>* library = Find<AssetLibrarySystem<A>>();
    if (!library)
        return;
    // The names are copied first, because the loop below needs them after the library has
    // forgotten its assets.
    std::vector<std::string> names = library->GetAssetNames();
    library->ForgetAssets();
    for (const std::string& assetName : names)
        library->GetAsset(assetName);
}

void RestartCurrentScene()
{
    SceneSystem* scenes = Find<SceneSystem>();
    // Only sets the scene's restart flag; without a current scene it does nothing.
    if (scenes && scenes->current)
        scenes->current->restart = true;
}

void SendEvent(const std::string& eventName)
{
    if (EventSystem* events = Find<EventSystem>())
    {
        // The event lives on the stack, so Send has to be finished with it before this block ends.
        GenericEvent event(eventName);
        events->Send(&event);
    }
}

void AddToEveryItem(bool removeAll)
{
    ResourceInventorySystem* inventory = Find<ResourceInventorySystem>();
    if (!inventory)
        return;
    // By index and by name: a pickup handler may touch the inventory while the loop runs.
    for (size_t i = 0; i < inventory->items.size(); ++i)
    {
        const std::string itemName = inventory->items[i].name;
        // The name is copied first, since AddItem may change the items vector. Example: an item
        // with count 7 is given −7 when removing, which takes it to zero; adding always gives
        // +100.
        inventory->AddItem(itemName, removeAll ? -inventory->items[i].count : 100);
    }
}

void RegisterGeneralCheats(GeneralCheatSystem& general, ImGuiSystem::Window* objectWindow)
{
    general.AddCheat('T', [] { Transform::ToggleDebugDraw(); }, "Transform Debug Draw");
    general.AddCheat('P', [] { Physics::ToggleDebugDraw(); }, "Physics Debug Draw");
    general.AddCheat('C', [] { BaseCollider::ToggleDebugDraw(); }, "Collider Debug Draw");
    // The captured pointer is null when no editor exists, so the lambda checks it on every press.
    general.AddCheat('O', [objectWindow] {
        if (objectWindow)
            objectWindow->open = !objectWindow->open;
    }, "Open Object Manager");
    general.AddCheat('R', CheatReloadScene, "Reload Scene & Reset ObjectFactory Cache");
    general.AddCheat('G', [] {
        if (ImGuiSystem* editor = Find<ImGuiSystem>())
            editor->showMainWindow = !editor->showMainWindow;
    }, "Toggle ImGui");
    general.AddCheat('E', CheatForceError, "Force Error");
    general.AddCheat('I', [] { AddToEveryItem(false); }, "Add Resources");
    general.AddCheat('U', [] { AddToEveryItem(true); }, "Remove Resources");
    // Each press flips the cursor's current visibility.
    general.AddCheat('X', [] { Platform::ShowSystemCursor(!Platform::IsSystemCursorShown()); }, "Toggle Cursor");
    general.AddCheat('F', [] {
        if (PlatformSystem* platform = Find<PlatformSystem>())
            platform->SetFullscreen(!platform->isFullscreen);
    }, "Toggle Fullscreen");
    general.AddCheat('J', [] {
        if (SaveSystem* saves = Find<SaveSystem>())
            saves->SaveGame();
    }, "Save");
    general.AddCheat('K', [] {
        if (SaveSystem* saves = Find<SaveSystem>())
            saves->LoadGame();
    }, "Load Save");
    general.AddCheat('L', [] {
        if (SaveSystem* saves = Find<SaveSystem>())
            saves->ClearSave();
    }, "Clear Save");
    general.AddCheat('V', CheatSkipIntroCutscene, "Skip Intro Cutscene");
    general.AddCheat('B', [] { SendEvent("Goal5"); }, "Skip Outro Cutscene");
}
}

void RegisterDeveloperTools(EngineCore& engine)
{
    // Stays null without an editor; the Ctrl+O cheat then does nothing.
    ImGuiSystem::Window* objectWindow = nullptr;
    if (ImGuiSystem* editor = engine.GetSystem<ImGuiSystem>())
        objectWindow = &editor->AddWindow([] {
            SceneSystem* scenes = Find<SceneSystem>();
            if (scenes && scenes->current)
                scenes->current->manager.ShowObjectsWindow();
        }, "Object Window");

    if (GeneralCheatSystem* general = engine.GetSystem<GeneralCheatSystem>())
        RegisterGeneralCheats(*general, objectWindow);

    if (SceneLoadCheatSystem* sceneLoads = engine.GetSystem<SceneLoadCheatSystem>())
    {
        sceneLoads->AddSceneLoadCheat<OrvelScene>('1', "Orvel");
        sceneLoads->AddSceneLoadCheat<PaskScene>('2', "Pask");
        sceneLoads->AddSceneLoadCheat<ZandrelScene>('3', "Zandrel");
        sceneLoads->AddSceneLoadCheat<HobrinScene>('4', "Hobrin");
        sceneLoads->AddSceneLoadCheat<VexaScene>('5', "Vexa");
    }
}

void CheatReloadScene()
{
    // The archetype cache and the asset libraries are refreshed before the restart is requested,
    // so the rebuilt scene uses the new data.
    if (ObjectFactorySystem* factory = Find<ObjectFactorySystem>())
        factory->ClearArchetypes();
    // The sound library is left alone: its assets come from the banks' information, not from files.
    ReloadLibrary<const Mesh>();
    ReloadLibrary<const SpriteSource>();
    ReloadLibrary<const Font>();
    ReloadLibrary<const CommandAnimationAsset>();
    RestartCurrentScene();
}

void CheatForceError()
{
    if (GraphicsSystem* graphics = Find<GraphicsSystem>())
    {
        // Each loader's result is deleted at once; when a load fails and returns null, delete on
        // null does nothing.
        delete graphics->d3d.LoadFont("garbageFile");
        delete graphics->d3d.LoadTexture("garbageFile");
    }
    if (ObjectFactorySystem* factory = Find<ObjectFactorySystem>())
        delete factory->MakeObject("garbageFile");
}

void CheatSkipIntroCutscene()
{
    // Two separate events, sent in this order.
    SendEvent("IntroCutsceneEnd");
    SendEvent("CutsceneEnd");
}
}
