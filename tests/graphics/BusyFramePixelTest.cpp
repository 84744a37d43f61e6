// One busy frame drawn for real and compared with a frame kept from an earlier renderer, pixel for pixel:
// tile layers over two tile sets (one with the water's motion shader), sprites at several draw priorities
// with alpha, flips and turns, a screen sprite, particles textured and plain, debug shapes and text. How
// draws reach the GPU may change; what they show may not. R37_WRITE_FIXTURES=1 writes the fixture anew
// (only when the look is meant to change).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stb_image.h>

#include "engine/ObjectManager.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/ParticleEmitter.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteSource.h"
#include "engine/graphics/TilemapRenderer.h"
#include "engine/graphics/UISprite.h"
#include "engine/graphics/UIText.h"
#include "tests/graphics/GpuFixture.h"
#include "tests/graphics/SheetAssets.h"

using namespace R37;

namespace
{
// The part of the window the scene covers; outside it the frame must stay clear.
constexpr int cropLeft = 272, cropTop = 184, cropWidth = 480, cropHeight = 384;

class BusyFramePixelTest : public R37::Testing::GpuFixture
{
protected:
    void TearDown() override
    {
        manager.Exit(); // deletes the objects
        assets.Clear(); // GPU objects go before the context does
        font.reset();
        GpuFixture::TearDown();
    }

    // A sheet whose every texel differs from its neighbours, so a frame read one texel off shows.
    const SpriteSource* MakeSheet(const std::string& name, int columns, int rows, int frameSize, int seed)
    {
        const int width = columns * frameSize, height = rows * frameSize;
        std::vector<unsigned char> texels(static_cast<size_t>(width) * height * 4);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                unsigned char* t = &texels[(static_cast<size_t>(y) * width + x) * 4];
                const int frame = (y / frameSize) * columns + x / frameSize;
                t[0] = static_cast<unsigned char>((frame * 53 + seed * 31) % 256);
                t[1] = static_cast<unsigned char>((x * 29 + seed * 7) % 256);
                t[2] = static_cast<unsigned char>((y * 41 + frame * 13) % 256);
                // Some texels see-through, some half: blending shows the order.
                t[3] = static_cast<unsigned char>((x + y) % 5 == 0 ? 0 : (x * y) % 3 == 0 ? 128 : 255);
            }
        return assets.LoadSheet(name, width, height, texels, columns, rows);
    }
    Transform* Add(const std::string& name, float priority, Vec2 at, Vec2 scale, BaseComponent* component)
    {
        Object* object = new Object(name);
        object->drawPriority = priority;
        Transform* transform = new Transform();
        transform->translation = at;
        transform->scale = scale;
        object->AddComponent(transform);
        object->AddComponent(component);
        manager.AddObject(object);
        return transform;
    }
    Sprite* AddSprite(float priority, Vec2 at, Vec2 scale, const SpriteSource* sheet, const Mesh* mesh, int frame,
                      Color color, float alpha)
    {
        Sprite* sprite = new Sprite();
        sprite->spriteSource = sheet;
        sprite->mesh = mesh;
        sprite->frameIndex = frame;
        sprite->color = color;
        sprite->alpha = alpha;
        Add("Sprite", priority, at, scale, sprite);
        return sprite;
    }

    void BuildScene()
    {
        const SpriteSource* ground = MakeSheet("Ground", 4, 2, 8, 1);
        const SpriteSource* props = MakeSheet("Props", 3, 3, 6, 2);
        const SpriteSource* hero = MakeSheet("Hero", 2, 2, 16, 3);
        const Mesh* mesh4x2 = assets.MakeMesh(4, 2);
        const Mesh* mesh3x3 = assets.MakeMesh(3, 3);
        const Mesh* mesh2x2 = assets.MakeMesh(2, 2);
        const Mesh* mesh1x1 = assets.MakeMesh(1, 1);
        const std::vector<TilemapRenderer::Tileset> tilesets = {{1, ground, mesh4x2}, {9, props, mesh3x3}};

        // Three layers of 9 x 7 tiles of 0.6 units, the top-left tile centred at (-2.4, 1.8).
        std::vector<int> base(63), water(63, 0), decor(63, 0);
        for (int i = 0; i < 63; ++i)
            base[static_cast<size_t>(i)] = 1 + (i * 5) % 8;
        for (int i : {10, 11, 12, 19, 20, 21, 28, 29})
            water[static_cast<size_t>(i)] = 1 + i % 8;
        for (int i : {3, 14, 15, 33, 40, 41, 42, 50, 58})
            decor[static_cast<size_t>(i)] = 9 + i % 9;
        decor[44] = 2; // the first set within a layer of the second
        const std::vector<std::vector<int>> layers = {base, water, decor};
        for (size_t l = 0; l < layers.size(); ++l)
        {
            TilemapRenderer* layer = new TilemapRenderer();
            layer->width = 9;
            layer->height = 7;
            layer->tiles = layers[l];
            layer->tilesets = tilesets;
            if (l == 1)
                layer->pixelShader = D3d().motionPS;
            Add("TilemapRender-" + std::to_string(l), 0.0f, Vec2{-2.4f, 1.8f}, Vec2{0.6f, 0.6f}, layer);
        }

        // Sprites added out of order: priority decides, and equal priorities keep their order.
        AddSprite(3.0f, Vec2{0.4f, 0.3f}, Vec2{1.5f, 1.5f}, hero, mesh2x2, 1, Color{0, 0, 0, 1}, 0.6f);
        AddSprite(1.0f, Vec2{-0.2f, 0.0f}, Vec2{2.0f, 1.6f}, hero, mesh2x2, 0, Color{0.3f, 0, 0, 1}, 1.0f);
        AddSprite(2.0f, Vec2{0.9f, -0.5f}, Vec2{1.2f, 1.2f}, nullptr, mesh1x1, 0, Color{0.1f, 0.4f, 0.9f, 1}, 0.5f);
        AddSprite(2.0f, Vec2{1.3f, -0.2f}, Vec2{1.0f, 1.0f}, props, mesh3x3, 4, Color{0, 0, 0, 1}, 0.8f);
        Sprite* flipped = AddSprite(1.5f, Vec2{-2.0f, -1.0f}, Vec2{1.3f, 0.9f}, hero, mesh2x2, 3, Color{0, 0.2f, 0, 1},
                                    0.9f);
        flipped->flipX = -1;
        flipped->GetOwner()->GetComponent<Transform>()->rotation = 30.0f;
        AddSprite(2.5f, Vec2{-1.2f, 1.0f}, Vec2{0.7f, 2.2f}, nullptr, mesh1x1, 0, Color{0.9f, 0.8f, 0.1f, 0.7f}, 0.4f);

        // A screen sprite over everything of the world.
        UISprite* badge = new UISprite();
        badge->spriteSource = hero;
        badge->mesh = mesh2x2;
        badge->frameIndex = 2;
        badge->alpha = 0.85f;
        Add("Badge", 5.0f, Vec2{-130.0f, -90.0f}, Vec2{40.0f, 40.0f}, badge);

        // Particles in fixed places: some textured, some plain, with alpha and turns.
        ParticleEmitter* emitter = new ParticleEmitter();
        emitter->mesh = mesh1x1;
        emitter->maxCount = 24;
        emitter->running = false;
        Add("Rain", 4.0f, Vec2{0, 0}, Vec2{1, 1}, emitter);

        UIText* text = new UIText();
        font.reset(Font::LoadAsset("Default"));
        text->font = font.get();
        text->text = "Busy frame 42";
        text->color = Color{1.0f, 0.9f, 0.3f, 1.0f};
        text->xAlignment = TextAlignLeft;
        Add("Caption", 6.0f, Vec2{-120.0f, 100.0f}, Vec2{1, 1}, text);

        manager.Update(0.0f); // initialises and places every object by priority
        emitter->particles.resize(24);
        for (size_t i = 0; i < emitter->particles.size(); ++i)
        {
            ParticleEmitter::Particle& p = emitter->particles[i];
            const float f = static_cast<float>(i);
            p.life = 10.0f;
            p.dead = i % 7 == 6; // a few dead slots among the live
            p.position = Vec2{-2.3f + 0.2f * f, 1.5f - 0.15f * f + static_cast<float>(i % 3) * 0.3f};
            p.scale = Vec2{0.12f + 0.01f * f, 0.35f};
            p.rotation = 7.0f * f;
            p.color = Color{0.05f * (i % 4), 0.1f, 0.3f, 1.0f};
            p.alpha = 0.35f + 0.025f * f;
            p.sprite = i % 3 == 0 ? nullptr : props;
        }
        emitter->aliveCount = 21;
    }

    void DrawFrame()
    {
        graphics->camera.position = Vec2{0.13f, -0.07f};
        graphics->camera.zoom = 1.1f;
        graphics->camera.UpdateMatrix();
        D3d().BeginFrame();
        manager.Render();
        // Debug shapes drawn last, as the editor draws them over the world.
        D3d().objectConstants.tintColor = Color{0.0f, 1.0f, 0.4f, 1.0f};
        D3d().objectConstants.alpha = 0.75f;
        graphics->DrawLine(Vec2{-2.2f, -1.5f}, Vec2{2.2f, 1.4f});
        graphics->DrawRectangle(Vec2{0.5f, 0.2f}, Vec2{2.0f, 1.0f}, 20.0f);
        D3d().objectConstants.tintColor = Color{1.0f, 0.2f, 0.2f, 1.0f};
        graphics->DrawCircle(Vec2{-1.0f, 0.5f}, 0.8f);
        Capture();
    }

    std::vector<unsigned char> Crop() const
    {
        std::vector<unsigned char> crop(static_cast<size_t>(cropWidth) * cropHeight * 4);
        for (int y = 0; y < cropHeight; ++y)
            std::copy_n(&pixels[(static_cast<size_t>(y + cropTop) * capturedWidth + cropLeft) * 4], cropWidth * 4,
                        &crop[static_cast<size_t>(y) * cropWidth * 4]);
        return crop;
    }

    ObjectManager manager;
    R37::Testing::SheetAssets assets;
    std::unique_ptr<Font> font;
};

TEST_F(BusyFramePixelTest, LooksAsTheKeptFrame)
{
    BuildScene();
    DrawFrame();
    ASSERT_EQ(capturedWidth, windowWidth);
    ASSERT_EQ(capturedHeight, windowHeight);

    // Outside the scene's part of the window: only the clear colour.
    for (int y = 0; y < capturedHeight; ++y)
        for (int x = 0; x < capturedWidth; ++x)
        {
            const bool outside = x < cropLeft || x >= cropLeft + cropWidth || y < cropTop || y >= cropTop + cropHeight;
            ASSERT_TRUE(!outside || IsClear(At(x, y))) << "ink outside the kept part at " << x << "," << y;
        }

    const std::string fixture = std::string(R37_SOURCE_DIR) + "/tests/graphics/fixtures/busy-frame.png";
    const std::vector<unsigned char> crop = Crop();
    if (std::getenv("R37_WRITE_FIXTURES"))
    {
        std::filesystem::create_directories(std::filesystem::path(fixture).parent_path());
        ASSERT_TRUE(stbi_write_png(fixture.c_str(), cropWidth, cropHeight, 4, crop.data(), cropWidth * 4));
        GTEST_SKIP() << "fixture written: " << fixture;
    }

    int width = 0, height = 0, channels = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> kept(stbi_load(fixture.c_str(), &width, &height, &channels, 4),
                                                         stbi_image_free);
    ASSERT_NE(kept, nullptr) << fixture;
    ASSERT_EQ(width, cropWidth);
    ASSERT_EQ(height, cropHeight);
    // Exact, alpha included: the same shaders do the same arithmetic on the same values, only fewer times over.
    int differing = 0;
    int firstX = -1, firstY = -1;
    for (int y = 0; y < cropHeight; ++y)
        for (int x = 0; x < cropWidth; ++x)
        {
            const size_t i = (static_cast<size_t>(y) * cropWidth + x) * 4;
            if (std::equal(&crop[i], &crop[i] + 4, kept.get() + i))
                continue;
            if (differing++ == 0)
            {
                firstX = x + cropLeft;
                firstY = y + cropTop;
            }
        }
    EXPECT_EQ(differing, 0) << "first difference at window pixel " << firstX << "," << firstY;
}
}
