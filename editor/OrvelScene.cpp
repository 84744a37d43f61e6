/*
 * Exercises the engine from a test scene. Load warms two asset libraries and registers message
 * handlers; Initialize sends four messages, prints random samples and builds two objects; Update
 * maps keys to file writing, restarts, full screen, saving and camera moves. Every engine system
 * is fetched through EngineCore at each use and skipped when absent, so the scene runs with any
 * subset of them. The handlers only print, so the order and count of lines on standard output are
 * the test's result.
 */
#include "editor/OrvelScene.h"

#include <filesystem>
#include <iostream>

#include "editor/TestSceneContent.h"
#include "engine/AssetLibrarySystem.h"
#include "engine/EngineCore.h"
#include "engine/EventSystem.h"
#include "engine/InputSystem.h"
#include "engine/Object.h"
#include "engine/ObjectFactorySystem.h"
#include "engine/PlatformSystem.h"
#include "engine/RandomNumberSystem.h"
#include "engine/Stream.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/SpriteSource.h"
#include "gameplay/SaveSystem.h"

namespace R37
{
namespace
{
// Scales a raw 32-bit draw to the unit interval: a draw of 2147483648 (2^31) gives 0.5.
constexpr float rawToUnit = 2.3283064365386963e-10f; // 2^-32
constexpr float cameraSpeed = 100.0f;                // world units and degrees per second
}

OrvelScene::OrvelScene() : BaseScene("OrvelScene") {}

OrvelScene::~OrvelScene() = default;

void OrvelScene::Load()
{
    EngineCore& engine = EngineCore::GetInstance();
    // The returned assets are dropped; asking once is enough, since a successful load stays in the
    // library's map for later requests.
    if (auto* meshes = engine.GetSystem<AssetLibrarySystem<const Mesh>>())
        meshes->GetAsset(TestSceneContent::mesh);
    if (auto* sheets = engine.GetSystem<AssetLibrarySystem<const SpriteSource>>())
        sheets->GetAsset(TestSceneContent::texture);

    AddListener(nullptr, &OrvelScene::Func1);
    // Func1 is registered five times in all, once with null and four times with this, so the count
    // of func1 lines per message shows how duplicates and the first argument are treated.
    for (int i = 0; i < 4; ++i)
        AddListener(this, &OrvelScene::Func1);
    AddListener(nullptr, &OrvelScene::Func3);
    AddListener(nullptr, &OrvelScene::Func3A);
    AddListener<AMessage>(nullptr, &OrvelScene::Func4);
    // The trailing float matches the extra parameter of Func5 and Func6, which print it.
    AddListener(nullptr, &OrvelScene::Func5, 1.045f);
    AddListener<AMessage>(nullptr, &OrvelScene::Func6, 6.875f);
    // Refused and logged: a scene is not a message.
    AddListener<OrvelScene>(nullptr, &OrvelScene::Func4);
}

void OrvelScene::Initialize()
{
    EngineCore& engine = EngineCore::GetInstance();
    if (EventSystem* events = engine.GetSystem<EventSystem>())
    {
        // Messages alternate between no sender and this as sender, A type then B type, with a
        // dashed line after each so every message's handler output can be read apart.
        AMessage first(12);
        events->Send(&first);
        std::cout << "--------------\n";
        AMessage second(34, this);
        events->Send(&second);
        std::cout << "--------------\n";
        BMessage third(56);
        events->Send(&third);
        std::cout << "--------------\n";
        BMessage fourth(78, this);
        events->Send(&fourth);
        std::cout << "--------------\n";
    }
    std::cout << "\n\n\n\n\n";
    PrintRandomSamples();
    std::cout.flush();

    if (ObjectFactorySystem* factory = engine.GetSystem<ObjectFactorySystem>())
    {
        manager.AddObject(factory->MakeObject(TestSceneContent::audioSlider));
        manager.AddObject(factory->MakeObject(TestSceneContent::player));
    }
}

void OrvelScene::PrintRandomSamples()
{
    RandomNumberSystem* random = EngineCore::GetInstance().GetSystem<RandomNumberSystem>();
    if (!random)
        return;
    std::mt19937& generator = random->generator;
    for (int i = 0; i < 2; ++i)
        std::cout << "Random Int at Init : " << (generator() >> 1) << "\n";
    for (int i = 0; i < 2; ++i)
        std::cout << "Random Float at Init : " << static_cast<float>(generator()) * rawToUnit << "\n";
    for (int i = 0; i < 2; ++i)
        std::cout << "Random Int btwn 0 and 100 at Init : " << random->RandomInt(0, 100) << "\n";
    for (int i = 0; i < 2; ++i)
        std::cout << "Random Float btwn 0 and 100 at Init : " << static_cast<float>(generator()) * rawToUnit * 100.0f
                  << "\n";
    std::cout << "\n\n\n\n-\n";
    // Edge bounds for RandomInt: a range of one value, one of two values, and one below zero, each
    // drawn three times.
    const int ranges[][2] = {{0, 0}, {0, 1}, {-1, 0}};
    for (const auto& range : ranges)
    {
        for (int i = 0; i < 3; ++i)
            std::cout << random->RandomInt(range[0], range[1]) << "\n";
        std::cout << "-\n";
    }
}

void OrvelScene::Update(float dt)
{
    EngineCore& engine = EngineCore::GetInstance();
    InputSystem* input = engine.GetSystem<InputSystem>();
    if (!input)
        return;

    // Only where the developer made the folder: without it nothing is written and nothing reported.
    std::error_code ignored;
    // parent_path of "SerializedObjects/scene.json" is "SerializedObjects"; the error_code
    // overload of is_directory reports failure through ignored instead of throwing, so a missing
    // folder just reads as false.
    const std::filesystem::path folder = std::filesystem::path(TestSceneContent::serializedScene).parent_path();
    // IsKeyDown holds for every frame the key stays down, so the file is rewritten each frame
    // until F is released.
    if (input->IsKeyDown('F') && std::filesystem::is_directory(folder, ignored))
    {
        Stream document;
        Write(document);
        document.WriteToFile(TestSceneContent::serializedScene);
    }
    if (input->IsKeyDown('R'))
    {
        if (ObjectFactorySystem* factory = engine.GetSystem<ObjectFactorySystem>())
            factory->ClearArchetypes();
        restart = true;
    }
    if (PlatformSystem* platform = engine.GetSystem<PlatformSystem>())
    {
        if (input->IsKeyDown('G'))
            platform->SetFullscreen(true);
        if (input->IsKeyDown('H'))
            platform->SetFullscreen(false);
    }
    if (SaveSystem* saves = engine.GetSystem<SaveSystem>())
    {
        if (input->IsKeyDown('U'))
            saves->SaveGame();
        if (input->IsKeyDown('Y'))
            saves->LoadGame();
    }

    GraphicsSystem* graphics = engine.GetSystem<GraphicsSystem>();
    if (!graphics)
        return;
    Camera& camera = graphics->camera;
    // Movement is scaled by dt, so at 100 units per second a 0.016 s frame moves the camera 1.6
    // units whatever the frame rate.
    if (input->IsKeyDown(Platform::VirtualKey::Up))
        camera.position.y += dt * cameraSpeed;
    if (input->IsKeyDown(Platform::VirtualKey::Left))
        camera.position.x -= dt * cameraSpeed;
    if (input->IsKeyDown(Platform::VirtualKey::Down))
        camera.position.y -= dt * cameraSpeed;
    if (input->IsKeyDown(Platform::VirtualKey::Right))
        camera.position.x += dt * cameraSpeed;
    // The matrix is rebuilt after moving and again after each zoom or turn, so it reflects the
    // last change made this frame.
    camera.UpdateMatrix();
    const struct
    {
        int key;
        float* value;
        float rate;
    } turns[] = {{'X', &camera.zoom, 1.0f},
                 {'Z', &camera.zoom, -1.0f},
                 {'Q', &camera.rotation, cameraSpeed},
                 {'E', &camera.rotation, -cameraSpeed}};
    for (const auto& turn : turns)
        if (input->IsKeyDown(turn.key))
        {
            *turn.value += dt * turn.rate;
            camera.UpdateMatrix();
        }
}

void OrvelScene::Render()
{
    if (GraphicsSystem* graphics = EngineCore::GetInstance().GetSystem<GraphicsSystem>())
        graphics->d3d.DrawText(graphics->defaultFont, "Other test", Vec2{5.0f, 5.0f}, Color{1.0f, 0.0f, 0.0f, 1.0f},
                               0.0f, 1.0f);
}

void OrvelScene::Func1(AMessage* message)
{
    std::cout << "func1: " << message->value << "\n";
}

void OrvelScene::Func3(BMessage* message)
{
    std::cout << "func3: " << message->value << "\n";
}

bool OrvelScene::Func3A(AMessage* message)
{
    std::cout << "func3: " << message->value << "\n";
    // Returns false after printing; it shares the func3 label with Func3, so the two are told
    // apart only by which message type reached them.
    return false;
}

void OrvelScene::Func4()
{
    std::cout << "func4: \n";
}

void OrvelScene::Func5(AMessage* message, float extra)
{
    std::cout << "func5: " << message->value << ", " << extra << "\n";
}

void OrvelScene::Func6(float extra)
{
    std::cout << "func6: " << extra << "\n";
}
}
