// The entry point: the one place that knows every subsystem. It creates the systems in the order the
// frame relies on, reads the start-up file, runs the frames and shuts everything down in reverse.
#include "engine/AssetLibrarySystem.h"
#include "engine/EngineCore.h"
#include "engine/EventSystem.h"
#include "engine/InputSystem.h"
#include "engine/ObjectFactorySystem.h"
#include "engine/PlatformSystem.h"
#include "engine/RandomNumberSystem.h"
#include "engine/Stream.h"
#include "engine/TraceSystem.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/SpriteSource.h"
#include "gameplay/ComponentRegistry.h"

using namespace R37;

int main()
{
    EngineCore& engine = EngineCore::GetInstance();

    // Creation order is also the order of Initialize, Update and Render, and the reverse of Exit:
    // input saves its previous keys before the window pumps messages; the window exists before the
    // graphics device; the asset libraries outlive the scene that points at their assets.
    engine.AddSystem<TraceSystem>();
    engine.AddSystem<EventSystem>();
    engine.AddSystem<InputSystem>();
    PlatformSystem* platform = engine.AddSystem<PlatformSystem>();
    engine.AddSystem<RandomNumberSystem>();
    engine.AddSystem<GraphicsSystem>();
    engine.AddSystem<AssetLibrarySystem<const Mesh>>();
    engine.AddSystem<AssetLibrarySystem<const SpriteSource>>();
    engine.AddSystem<AssetLibrarySystem<const Font>>();
    engine.AddSystem<ObjectFactorySystem>();
    RegisterComponents();

    // Window defaults, before the start-up file may change them.
    platform->settings.width = 1024;
    platform->settings.height = 768;
    platform->settings.showCommand = 1;
    platform->settings.windowStyle = 0x00CF0000;
    platform->settings.title = "Window Title";
    platform->settings.iconResource = 107;
    platform->settings.debugConsole = false;

    {
        Stream startup("Data/EngineStartup.json");
        engine.Read(startup);
        engine.Initialize();

        FrameTimer timer;
        engine.RunFrameLoop(timer);

        engine.Exit();
    }
    return 0;
}
