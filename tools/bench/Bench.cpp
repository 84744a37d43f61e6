// mirrel-bench: how long a frame takes, as a program, never as a test.
//   mirrel-bench SPRITES FRAMES none|circle|rect   one scene of SPRITES moving 32x32 sprites in a 1024x768 view,
//                                                 each with Transform, Sprite, Physics, a bouncing behaviour and
//                                                 the chosen collider (the peer program's workload)
//   mirrel-bench meadow FRAMES                     run from game/: the real game's systems and start-up file, the
//                                                 Meadow, rain forced on
//   ... paced                                      either, through the game's own frame loop, paced as the game
//                                                 paces itself: the frame time (mean and median) and the share
//                                                 of a core used, after the same warm-up
// Frames run back to back with a fixed dt of 1/60 s, vsync off and no pacing; a fifth as many frames again
// warm up first. The last line is "ms/frame=<mean> draws/frame=<GL draw calls> pairs/frame=<narrow tests>".
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/BaseScene.h"
#include "engine/CircleCollider.h"
#include "engine/EngineCore.h"
#include "engine/EventSystem.h"
#include "engine/InputSystem.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/PlatformSystem.h"
#include "engine/RandomNumberSystem.h"
#include "engine/RectangleCollider.h"
#include "engine/SceneSystem.h"
#include "engine/Stream.h"
#include "engine/TraceSystem.h"
#include "engine/Transform.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteSource.h"
#include "engine/graphics/Weather.h"
#include "entry/Systems.h"
#include "platform/GpuDevice.h"

using namespace R37;

namespace
{
using Clock = std::chrono::steady_clock;

const float kStep = 1.0f / 60.0f;
const float kSpriteSize = 32.0f;
// The peer's field: positions 0..1000 by 0..740, turning back at its edges.
const float kFieldWidth = 1000.0f;
const float kFieldHeight = 740.0f;
// Contacts are only comparable at one density: past this many sprites the field grows with their number,
// and the camera zooms out to keep it all in view.
const int kDensitySprites = 2000;

enum class ColliderKind
{
    None,
    Circle,
    Rectangle
};

// Turns its object back at the field's edges, as the peer does after each move.
class Bounce : public BaseComponent
{
public:
    Bounce(Vec2 field_) : BaseComponent("Bounce"), field(field_) {}
    BaseComponent* Clone() const override { return new Bounce(*this); }
    void Initialize() override
    {
        Object* object = GetOwner();
        transform = object->GetComponent<Transform>();
        physics = object->GetComponent<Physics>();
    }
    void Update(float) override
    {
        const Vec2 p = transform->translation;
        if (p.x < 0.0f || p.x > field.x)
            physics->velocity.x = -physics->velocity.x;
        if (p.y < 0.0f || p.y > field.y)
            physics->velocity.y = -physics->velocity.y;
    }

private:
    Vec2 field;
    Transform* transform = nullptr;
    Physics* physics = nullptr;
};

// What the sprite scene is made of; the scene system builds scenes with no arguments.
struct SpriteSetup
{
    int count = 0;
    ColliderKind kind = ColliderKind::None;
    const Mesh* mesh = nullptr;
    const SpriteSource* source = nullptr;
} spriteSetup;

class SpriteScene : public BaseScene
{
public:
    SpriteScene() : BaseScene("BenchSprites") {}

    void Initialize() override
    {
        const int count = spriteSetup.count;
        const ColliderKind kind = spriteSetup.kind;
        const float grow = count > kDensitySprites ? std::sqrt(static_cast<float>(count) / kDensitySprites) : 1.0f;
        const Vec2 field{kFieldWidth * grow, kFieldHeight * grow};
        Camera& camera = EngineCore::GetInstance().GetSystem<GraphicsSystem>()->camera;
        camera.position = Vec2{field.x / 2, field.y / 2};
        camera.zoom = 1.0f / grow;
        camera.UpdateMatrix();
        // The peer's own draws, in its order: position then velocity, from the C library's generator.
        std::srand(1);
        for (int i = 0; i < count; ++i)
        {
            Object* object = new Object("Sprite" + std::to_string(i));
            Transform* transform = new Transform;
            transform->translation = Vec2{static_cast<float>(std::rand() % 1000) * grow,
                                          static_cast<float>(std::rand() % 740) * grow};
            transform->scale = Vec2{kSpriteSize, kSpriteSize};
            object->AddComponent(transform);
            Sprite* sprite = new Sprite;
            sprite->mesh = spriteSetup.mesh;
            sprite->spriteSource = spriteSetup.source;
            object->AddComponent(sprite);
            Physics* physics = new Physics;
            physics->velocity = Vec2{static_cast<float>(std::rand() % 200 - 100),
                                     static_cast<float>(std::rand() % 200 - 100)};
            object->AddComponent(physics);
            object->AddComponent(new Bounce(field));
            if (kind == ColliderKind::Circle)
            {
                CircleCollider* circle = new CircleCollider;
                circle->radius = kSpriteSize / 2;
                object->AddComponent(circle);
            }
            else if (kind == ColliderKind::Rectangle)
            {
                object->AddComponent(new RectangleCollider);
            }
            manager.AddObject(object);
        }
    }
};

struct Totals
{
    double updateMs = 0.0;
    double renderMs = 0.0;
    uint64_t draws = 0;
    uint64_t pairs = 0;
};

ObjectManager* CurrentManager()
{
    SceneSystem* scenes = EngineCore::GetInstance().GetSystem<SceneSystem>();
    return scenes && scenes->current ? &scenes->current->manager : nullptr;
}

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One frame as the engine's loop runs it, timed in its two halves.
void RunFrame(EngineCore& engine, GraphicsSystem& graphics, Totals& totals)
{
    ObjectManager* manager = CurrentManager();
    const uint64_t pairsBefore = manager ? manager->narrowPhaseTests : 0;
    Clock::time_point start = Clock::now();
    engine.Update(kStep);
    totals.updateMs += MillisecondsSince(start);
    start = Clock::now();
    engine.Render();
    totals.renderMs += MillisecondsSince(start);
    totals.draws += graphics.d3d.DrawCallsLastFrame();
    // The scene may have switched during the update; a new manager starts its own count.
    ObjectManager* after = CurrentManager();
    if (after)
        totals.pairs += after->narrowPhaseTests - (after == manager ? pairsBefore : 0);
}

int Measure(EngineCore& engine, int frames, const char* label)
{
    engine.framePacing = false; // frames are driven here, back to back
    GraphicsSystem* graphics = engine.GetSystem<GraphicsSystem>();
    if (!graphics || !graphics->d3d.IsReady())
    {
        std::fprintf(stderr, "mirrel-bench: no graphics device\n");
        return 1;
    }
    Platform::SetGpuSwapInterval(0);
    Totals warm;
    for (int i = 0; i < frames / 5 && engine.enabled; ++i)
        RunFrame(engine, *graphics, warm);
    Totals totals;
    int ran = 0;
    for (; ran < frames && engine.enabled; ++ran)
        RunFrame(engine, *graphics, totals);
    if (ran == 0)
    {
        std::fprintf(stderr, "mirrel-bench: the engine stopped before measuring\n");
        return 1;
    }
    const double n = ran;
    std::printf("%s: %d frames, update ms/frame=%.3f render ms/frame=%.3f\n", label, ran, totals.updateMs / n,
                totals.renderMs / n);
    std::printf("ms/frame=%.3f draws/frame=%.1f pairs/frame=%.1f\n", (totals.updateMs + totals.renderMs) / n,
                static_cast<double>(totals.draws) / n, static_cast<double>(totals.pairs) / n);
    return 0;
}

// Holds the rain of the player's weather at its heaviest.
void ForceRain()
{
    ObjectManager* manager = CurrentManager();
    Object* player = manager ? manager->FindObject("Player") : nullptr;
    Weather* weather = player ? player->GetComponent<Weather>() : nullptr;
    if (!weather)
    {
        std::fprintf(stderr, "mirrel-bench: no weather on \"Player\"; measuring without rain\n");
        return;
    }
    for (WeatherNode& node : weather->nodes)
    {
        if (node.name != "Rain")
            continue;
        node.isRunning = true;
        node.state = WeatherNode::Heavy;
        node.intensity = node.targetIntensity = node.stateIntensity[WeatherNode::Heavy];
        node.duration = 1.0e9f;
        node.durationTimer = 0.0f;
    }
}

// Counts the frames of the engine's own loop and ends it after the last. A fifth as many again warm up first,
// as in the unpaced runs: the first frames build the driver's shaders, a one-off cost that is not the pace.
class FrameCounter : public BaseSystem
{
public:
    FrameCounter(int frames_, bool rain_)
        : BaseSystem("FrameCounter"), frames(frames_), warmUp(frames_ / 5), rain(rain_)
    {
    }
    void Update(float dt) override
    {
        if (counted++ == 0 && rain)
            ForceRain(); // the Meadow's objects started in this frame's scene update, before this system
        if (counted == warmUp + 1)
        {
            cpuStart = std::clock();
            wallStart = Clock::now();
        }
        else if (counted > warmUp + 1)
        {
            frameTimes.push_back(dt); // the length of the previous frame, which was measured
        }
        if (counted > warmUp + frames)
            EngineCore::GetInstance().enabled = false;
    }
    int frames;
    int warmUp;
    bool rain;
    int counted = 0;
    std::vector<float> frameTimes;
    std::clock_t cpuStart = 0;
    Clock::time_point wallStart;
};

// The game's own frame loop, paced as it is when the driver refuses vertical sync: the frame time the game
// measures (mean and median), and how much of one core the process used meanwhile (on a busy machine the
// wall time also holds the time other programs had the core).
void RunPaced(EngineCore& engine, FrameCounter& counter, const char* label)
{
    FrameTimer timer;
    engine.RunFrameLoop(timer);
    const double cpuMs = 1000.0 * static_cast<double>(std::clock() - counter.cpuStart) / CLOCKS_PER_SEC;
    const double wallMs = MillisecondsSince(counter.wallStart);
    std::vector<float>& times = counter.frameTimes;
    const size_t measured = std::max<size_t>(1, times.size());
    double sum = 0.0;
    for (float dt : times)
        sum += dt;
    std::sort(times.begin(), times.end());
    const double median = times.empty() ? 0.0 : times[times.size() / 2];
    std::printf("%s paced: %zu frames, frame time (the game's dt) ms=%.3f median=%.3f, cpu ms/frame=%.3f, "
                "cpu %.0f%% of a core\n",
                label, measured, 1000.0 * sum / static_cast<double>(measured), 1000.0 * median,
                cpuMs / static_cast<double>(measured + 1), 100.0 * cpuMs / wallMs); // the clocks ran one frame more
}

int RunSprites(int count, int frames, ColliderKind kind, const char* kindName, bool paced)
{
    EngineCore& engine = EngineCore::GetInstance();
    engine.AddSystem<TraceSystem>();
    engine.AddSystem<EventSystem>();
    engine.AddSystem<InputSystem>();
    PlatformSystem* platform = engine.AddSystem<PlatformSystem>();
    engine.AddSystem<RandomNumberSystem>();
    GraphicsSystem* graphics = engine.AddSystem<GraphicsSystem>();
    SceneSystem* scenes = engine.AddSystem<SceneSystem>();
    platform->settings.width = 1024;
    platform->settings.height = 768;
    platform->settings.title = "mirrel-bench";
    graphics->camera.useUnitSize = false; // one world unit a pixel, as the peer draws
    FrameCounter* counter = paced ? engine.AddSystem(new FrameCounter(frames, false)) : nullptr;

    Mesh mesh("BenchQuad");
    SpriteSource source("BenchSprite");
    spriteSetup = SpriteSetup{count, kind, &mesh, &source};
    scenes->ChangeScene<SpriteScene>(); // its objects are made at the first update, after the device
    engine.Initialize();
    int result = 1;
    if (graphics->d3d.IsReady())
    {
        // The peer's flat 32x32 texture and a one-frame quad.
        std::vector<uint8_t> rgba(32 * 32 * 4);
        for (size_t i = 0; i < rgba.size(); i += 4)
            std::memcpy(&rgba[i], "\xc8\x78\x28\xff", 4);
        source.texture = new Texture(Platform::CreateGpuTexture(rgba.data(), 32, 32), 32, 32);
        const Color black{0.0f, 0.0f, 0.0f, 1.0f};
        const Vertex bottomLeft{{-0.5f, -0.5f}, black, {0.0f, 1.0f}};
        const Vertex topLeft{{-0.5f, 0.5f}, black, {0.0f, 0.0f}};
        const Vertex topRight{{0.5f, 0.5f}, black, {1.0f, 0.0f}};
        const Vertex bottomRight{{0.5f, -0.5f}, black, {1.0f, 1.0f}};
        mesh.buffer = CreateMeshBuffer({bottomLeft, topLeft, topRight, bottomLeft, topRight, bottomRight});
        if (counter)
            RunPaced(engine, *counter, kindName);
        result = counter ? 0 : Measure(engine, frames, kindName);
    }
    engine.Exit();
    return result;
}

int RunMeadow(int frames, bool paced)
{
    EngineCore& engine = EngineCore::GetInstance();
    CreateSystems(engine);
    FrameCounter* counter = paced ? engine.AddSystem(new FrameCounter(frames, true)) : nullptr;
    Stream startup("Data/EngineStartup.json");
    if (!startup.IsValid())
    {
        std::fprintf(stderr, "mirrel-bench: run the meadow from game/ (no Data/EngineStartup.json here)\n");
        return 2;
    }
    engine.Read(startup);
    engine.GetSystem<SceneSystem>()->ChangeScene("Meadow");
    engine.Initialize();
    int result = 1;
    if (counter)
    {
        RunPaced(engine, *counter, "meadow");
        result = 0;
    }
    else if (GraphicsSystem* graphics = engine.GetSystem<GraphicsSystem>(); graphics && graphics->d3d.IsReady())
    {
        Totals first;
        RunFrame(engine, *graphics, first); // performs the switch and starts the Meadow's objects
        ForceRain();
        result = Measure(engine, frames, "meadow");
    }
    engine.Exit();
    return result;
}

int Usage()
{
    std::fprintf(stderr, "usage: mirrel-bench SPRITES FRAMES none|circle|rect [paced]\n"
                         "       mirrel-bench meadow FRAMES [paced]   (from game/)\n");
    return 2;
}
}

int main(int argc, char** argv)
{
    const bool paced = argc > 1 && std::strcmp(argv[argc - 1], "paced") == 0;
    if (paced)
        --argc;
    if (argc == 3 && std::strcmp(argv[1], "meadow") == 0)
    {
        const int frames = std::atoi(argv[2]);
        return frames > 0 ? RunMeadow(frames, paced) : Usage();
    }
    if (argc != 4)
        return Usage();
    const int count = std::atoi(argv[1]);
    const int frames = std::atoi(argv[2]);
    const std::string kind = argv[3];
    if (count < 0 || frames <= 0)
        return Usage();
    if (kind == "none")
        return RunSprites(count, frames, ColliderKind::None, "none", paced);
    if (kind == "circle")
        return RunSprites(count, frames, ColliderKind::Circle, "circle", paced);
    if (kind == "rect")
        return RunSprites(count, frames, ColliderKind::Rectangle, "rect", paced);
    return Usage();
}
