// A real window with a GL 3.3 core context under the test's display, and a GraphicsSystem drawing into it,
// registered with the engine so meshes and assets find it. Tests draw one frame, read the back buffer
// before presenting and look at pixels. Without a display the test is skipped.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include "engine/EngineCore.h"
#include "engine/graphics/GraphicsSystem.h"
#include "platform/GpuDevice.h"
#include "tests/support/TempFolder.h"

namespace R37::Testing
{
struct Pixel
{
    int r, g, b, a;
};

// Pixels within a rectangle whose colour is not the clear colour; empty when none.
struct Box
{
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1; // inclusive
    bool Empty() const { return right < left; }
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
    float CenterX() const { return (left + right + 1) / 2.0f; }
    float CenterY() const { return (top + bottom + 1) / 2.0f; }
};

class GpuFixture : public testing::Test
{
protected:
    static constexpr int windowWidth = 1024;
    static constexpr int windowHeight = 768;

    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no display: run under xvfb-run";
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        videoStarted = true;
        Platform::SetGpuWindowAttributes();
        window = SDL_CreateWindow("r37 graphics test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, windowWidth,
                                  windowHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
        ASSERT_NE(window, nullptr) << SDL_GetError();

        // The default font and test content are read relative to the working directory.
        std::filesystem::create_directories(folder.path + "/Assets/Fonts");
        std::filesystem::copy_file(std::string(R37_SOURCE_DIR) + "/game/Assets/Fonts/Default.spritefont",
                                   folder.path + "/Assets/Fonts/Default.spritefont");
        workingDirectory = std::make_unique<WorkingDirectory>(folder.path);

        graphics = new GraphicsSystem;
        graphics->camera.unitSize = Vec2{16.0f, 9.0f}; // 64 pixels a world unit at 1024 wide
        graphics->d3d.device.window = window;
        EngineCore::GetInstance().AddSystem(graphics);
        graphics->Initialize();
        ASSERT_TRUE(graphics->d3d.IsReady());
    }

    void TearDown() override
    {
        // A failed frame is kept for a look; R37_KEEP_FRAMES keeps every last frame.
        if (!pixels.empty() && (HasFailure() || std::getenv("R37_KEEP_FRAMES")))
        {
            const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
            const std::string file =
                testing::TempDir() + "r37-" + test->test_suite_name() + "-" + test->name() + ".png";
            stbi_write_png(file.c_str(), capturedWidth, capturedHeight, 4, pixels.data(), capturedWidth * 4);
            std::printf("last frame: %s\n", file.c_str());
        }
        if (graphics)
        {
            graphics->Exit();
            auto& systems = EngineCore::GetInstance().systems;
            systems.erase(std::remove(systems.begin(), systems.end(), graphics), systems.end());
            delete graphics;
        }
        workingDirectory.reset();
        if (window)
            SDL_DestroyWindow(window);
        if (videoStarted)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    D3DInterface& D3d() { return graphics->d3d; }

    // Reads the frame drawn so far.
    void Capture()
    {
        D3d().EndSpriteBatch();
        ASSERT_TRUE(D3d().ReadBackBuffer(pixels, capturedWidth, capturedHeight));
    }

    Pixel At(int x, int y) const
    {
        const size_t i = (static_cast<size_t>(y) * capturedWidth + x) * 4;
        return Pixel{pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }

    static bool Near(Pixel p, int r, int g, int b, int tolerance = 2)
    {
        return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
    }

    bool IsClear(Pixel p) const { return Near(p, 26, 26, 26, 1) || Near(p, 25, 25, 25, 1); }

    Box InkBox() const
    {
        Box box;
        for (int y = 0; y < capturedHeight; ++y)
            for (int x = 0; x < capturedWidth; ++x)
                if (!IsClear(At(x, y)))
                {
                    box.left = std::min(box.left, x);
                    box.right = std::max(box.right, x);
                    box.top = std::min(box.top, y);
                    box.bottom = std::max(box.bottom, y);
                }
        return box;
    }

    // Draws a mesh buffer with the given object transform (stored rows), tint, alpha and program.
    void DrawQuad(const MeshBuffer* mesh, const Matrix4& transform, Color tint, float alpha, PixelShader shader)
    {
        D3d().objectConstants.transform = transform;
        D3d().objectConstants.tintColor = tint;
        D3d().objectConstants.alpha = alpha;
        D3d().UpdateConstantBuffers();
        D3d().BindPixelShader(shader);
        mesh->Draw(TopologyTriangleList);
    }

    // Stored rows: scale then move, as the transform component writes them.
    static Matrix4 Place(float x, float y, float scaleX = 1.0f, float scaleY = 1.0f)
    {
        Matrix4 m;
        m.m[0][0] = scaleX;
        m.m[0][3] = x;
        m.m[1][1] = scaleY;
        m.m[1][3] = y;
        return m;
    }

    // A unit quad centred on the origin, texture coordinates covering the whole texture, v down.
    std::unique_ptr<MeshBuffer> UnitQuad()
    {
        const Color black{0.0f, 0.0f, 0.0f, 1.0f}; // as mesh files default it
        std::vector<Vertex> vertices = {
            {{-0.5f, -0.5f}, black, {0.0f, 1.0f}}, {{-0.5f, 0.5f}, black, {0.0f, 0.0f}},
            {{0.5f, 0.5f}, black, {1.0f, 0.0f}},   {{-0.5f, -0.5f}, black, {0.0f, 1.0f}},
            {{0.5f, 0.5f}, black, {1.0f, 0.0f}},   {{0.5f, -0.5f}, black, {1.0f, 1.0f}}};
        return std::unique_ptr<MeshBuffer>(CreateMeshBuffer(vertices));
    }

    TempFolder folder;
    std::unique_ptr<WorkingDirectory> workingDirectory;
    SDL_Window* window = nullptr;
    GraphicsSystem* graphics = nullptr;
    bool videoStarted = false;
    std::vector<uint8_t> pixels;
    int capturedWidth = 0;
    int capturedHeight = 0;
};
}
