// Particles and the weather overlay drawn for real and read back: each particle lands where it is, at
// its size and turn, untextured or textured, and moves with its velocity; a tinting layer shows over the
// world, and a calm one (whose logarithm is minus infinity) leaves the frame untouched.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Object.h"
#include "engine/RandomNumberSystem.h"
#include "engine/Transform.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/ParticleEmitter.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteSource.h"
#include "engine/graphics/Weather.h"
#include "tests/graphics/GpuFixture.h"

using namespace R37;
using R37::Testing::Box;
using R37::Testing::Pixel;

namespace
{
class ParticlePixelTest : public R37::Testing::GpuFixture
{
protected:
    void SetUp() override
    {
        GpuFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        random = EngineCore::GetInstance().AddSystem(new RandomNumberSystem());
        std::filesystem::create_directories("Data/Meshes");
        std::ofstream("Data/Meshes/Mesh1x1.json") << R"({"Columns": 1, "Rows": 1})";
        mesh.reset(Mesh::LoadAsset("Mesh1x1"));
        ASSERT_NE(mesh, nullptr);
    }
    void TearDown() override
    {
        emitters.clear();
        sheet.reset(); // GPU objects go before the context does
        mesh.reset();
        if (random)
        {
            auto& systems = EngineCore::GetInstance().systems;
            systems.erase(std::remove(systems.begin(), systems.end(), random), systems.end());
            delete random;
        }
        GpuFixture::TearDown();
    }

    // An emitter of one long-lived particle, every range fixed, spawned at once.
    ParticleEmitter& OneParticle(Vec2 at, Vec2 scale, float rotation, Color color, const SpriteSource* sprite)
    {
        emitters.push_back(std::make_unique<ParticleEmitter>());
        ParticleEmitter& emitter = *emitters.back();
        emitter.maxCount = 1;
        emitter.running = false;
        emitter.lifeTime = Vec2{10, 10};
        emitter.position = at;
        emitter.minScale = emitter.maxScale = scale;
        emitter.rotation = Vec2{rotation, rotation};
        emitter.color = emitter.color2 = color;
        emitter.spriteSource = sprite;
        emitter.mesh = mesh.get();
        emitter.Initialize();
        emitter.SpawnParticle("empty");
        return emitter;
    }

    // The bounding box of the pixels near a colour.
    Box BoxOf(int r, int g, int b) const
    {
        Box box;
        for (int y = 0; y < capturedHeight; ++y)
            for (int x = 0; x < capturedWidth; ++x)
                if (Near(At(x, y), r, g, b, 8))
                {
                    box.left = std::min(box.left, x);
                    box.right = std::max(box.right, x);
                    box.top = std::min(box.top, y);
                    box.bottom = std::max(box.bottom, y);
                }
        return box;
    }

    RandomNumberSystem* random = nullptr;
    std::unique_ptr<Mesh> mesh;
    std::unique_ptr<SpriteSource> sheet;
    std::vector<std::unique_ptr<ParticleEmitter>> emitters;
};

TEST_F(ParticlePixelTest, ParticlesAreDrawnWhereTheyAre)
{
    // A solid green 2 x 2 sheet for the textured particle.
    std::filesystem::create_directories("Assets/Sprites");
    const std::vector<unsigned char> green = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    stbi_write_png("Assets/Sprites/Green.png", 2, 2, 4, green.data(), 8);
    std::ofstream("Assets/Sprites/Green.json") << R"({"Columns": 1, "Rows": 1})";
    sheet.reset(SpriteSource::LoadAsset("Green.png"));
    ASSERT_NE(sheet, nullptr);

    // 64 pixels a unit, the origin at the window's centre (512, 384), y up.
    ParticleEmitter& red = OneParticle(Vec2{2, 1}, Vec2{1, 1}, 0, Color{1, 0, 0, 1}, nullptr);
    red.velocitySpeed = Vec2{2, 2}; // for the next spawn: 1 unit a second to the right
    ParticleEmitter& turned = OneParticle(Vec2{-3, -2}, Vec2{2, 0.5f}, 90, Color{0, 0, 0, 1}, sheet.get());

    D3d().BeginFrame();
    red.Render();
    turned.Render();
    Capture();
    const Box redBox = BoxOf(255, 0, 0);
    ASSERT_FALSE(redBox.Empty());
    EXPECT_NEAR(redBox.CenterX(), 640, 1);
    EXPECT_NEAR(redBox.CenterY(), 320, 1);
    EXPECT_NEAR(redBox.Width(), 64, 1);
    EXPECT_NEAR(redBox.Height(), 64, 1);
    // Two units by half a unit, turned a quarter: standing 32 wide and 128 tall.
    const Box greenBox = BoxOf(0, 255, 0);
    ASSERT_FALSE(greenBox.Empty());
    EXPECT_NEAR(greenBox.CenterX(), 320, 1);
    EXPECT_NEAR(greenBox.CenterY(), 512, 1);
    EXPECT_NEAR(greenBox.Width(), 32, 2);
    EXPECT_NEAR(greenBox.Height(), 128, 2);

    // A moving particle is drawn where a second of its velocity took it; a dead one not at all.
    red.particles[0].dead = true;
    red.aliveCount = 0;
    red.SpawnParticle("empty");
    red.Update(1.0f);
    turned.particles[0].life = 0.5f;
    turned.Update(1.0f);
    D3d().BeginFrame();
    red.Render();
    turned.Render();
    Capture();
    const Box moved = BoxOf(255, 0, 0);
    ASSERT_FALSE(moved.Empty());
    EXPECT_NEAR(moved.CenterX(), 704, 1);
    EXPECT_NEAR(moved.CenterY(), 320, 1);
    EXPECT_TRUE(BoxOf(0, 255, 0).Empty());
}

TEST_F(ParticlePixelTest, TheWeatherOverlayShowsOnlyWhileALayerTints)
{
    Object overlay("WeatherTint");
    Transform* transform = new Transform();
    transform->scale = Vec2{40, 30};
    overlay.AddComponent(transform);
    Sprite* sprite = new Sprite();
    sprite->mesh = mesh.get();
    overlay.AddComponent(sprite);
    Weather weather;
    weather.tintObject = &overlay;
    WeatherNode rain;
    rain.isRunning = true;
    rain.tint = Color{0.6f, 0.0f, 0.0f, 0.5f};
    rain.alpha = 0.5f;
    rain.tintScalar = 2;
    weather.nodes.push_back(rain);

    struct Case
    {
        float intensity;
        bool shows;
    };
    for (const Case& c : {Case{std::exp(1.0f) / 2, true}, Case{0.0f, false}, Case{0.4f, false}})
    {
        weather.nodes[0].intensity = weather.nodes[0].targetIntensity = c.intensity;
        weather.Update(0.0f);
        D3d().BeginFrame();
        overlay.Render();
        Capture();
        if (c.shows)
        {
            const Pixel p = At(512, 384);
            EXPECT_GT(p.r, p.g + 20) << "a red veil over the clear colour";
            EXPECT_EQ(InkBox().Width(), capturedWidth);
        }
        else
        {
            EXPECT_TRUE(InkBox().Empty()) << "intensity " << c.intensity;
        }
    }
}
}
