// The game's systems, created in the order the frame relies on, with the window defaults written before
// the start-up file may change them. Shared by the entry point and the tests that run the whole game in
// their own process; header only, so the entry folder stays out of the engine library.
#pragma once

#include "editor/DeveloperTools.h"
#include "editor/GeneralCheatSystem.h"
#include "editor/ImGuiSystem.h"
#include "editor/SceneLoadCheatSystem.h"
#include "engine/AliasSystem.h"
#include "engine/AssetLibrarySystem.h"
#include "engine/ControllerInputSystem.h"
#include "engine/EngineCore.h"
#include "engine/EventSystem.h"
#include "engine/InputSystem.h"
#include "engine/ObjectFactorySystem.h"
#include "engine/PlatformSystem.h"
#include "engine/RandomNumberSystem.h"
#include "engine/SceneSystem.h"
#include "engine/TraceSystem.h"
#include "engine/audio/AudioAsset.h"
#include "engine/audio/WwiseAudio.h"
#include "engine/graphics/CommandAnimationAsset.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/SpriteSource.h"
#include "gameplay/AchievementSystem.h"
#include "gameplay/ComponentRegistry.h"
#include "gameplay/CritterSystem.h"
#include "gameplay/GoalSystem.h"
#include "gameplay/ResourceInventorySystem.h"
#include "gameplay/SaveSystem.h"

namespace R37
{
// Creation order is also the order of Initialize, Update and Render, and the reverse of Exit:
// input saves its previous keys before the window pumps messages; the window exists before the
// graphics device; the scene system runs the world after the window and the graphics of the frame,
// and the asset libraries after it exit before it, so no component may touch an asset in its Exit.
inline void CreateSystems(EngineCore& engine)
{
    engine.AddSystem<TraceSystem>();
    engine.AddSystem<EventSystem>();
    engine.AddSystem<InputSystem>();
    engine.AddSystem<ControllerInputSystem>();
    engine.AddSystem<AliasSystem>();
    PlatformSystem* platform = engine.AddSystem<PlatformSystem>();
    engine.AddSystem<RandomNumberSystem>();
    engine.AddSystem<GraphicsSystem>();
    engine.AddSystem<AssetLibrarySystem<AudioAsset>>();
    engine.AddSystem<WwiseAudio>();
    engine.AddSystem<SceneSystem>();
    engine.AddSystem<AssetLibrarySystem<const Mesh>>();
    engine.AddSystem<AssetLibrarySystem<const SpriteSource>>();
    engine.AddSystem<AssetLibrarySystem<const Font>>();
    engine.AddSystem<AssetLibrarySystem<const CommandAnimationAsset>>();
    engine.AddSystem<ObjectFactorySystem>();
    RegisterComponents();
    engine.AddSystem<ImGuiSystem>();
    engine.AddSystem<SceneLoadCheatSystem>();
    engine.AddSystem<GeneralCheatSystem>();
    engine.AddSystem<ResourceInventorySystem>();
    engine.AddSystem<GoalSystem>();
    engine.AddSystem<SaveSystem>();
    engine.AddSystem<CritterSystem>();
    engine.AddSystem<AchievementSystem>();

    // Window defaults, before the start-up file may change them.
    platform->settings.width = 1024;
    platform->settings.height = 768;
    platform->settings.showCommand = 1;
    platform->settings.windowStyle = 0x00CF0000;
    platform->settings.title = "Window Title";
    platform->settings.iconResource = 107;
    platform->settings.debugConsole = false;

    // The editor's object window and the developer cheats, before the start-up file is read.
    RegisterDeveloperTools(engine);
}
}
