// VexaScene's hand-drawn mesh on the GPU: the test texture lands turned about the window's centre and
// follows the scene's offset.
#include <filesystem>

#include <gtest/gtest.h>

#include "editor/VexaScene.h"
#include "engine/AssetLibrarySystem.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/SpriteSource.h"
#include "tests/graphics/GpuFixture.h"

using namespace R37;

namespace
{
// Each test gets copies of the game's 1x1 mesh and test texture files in the fixture's folder,
// plus mesh and sprite-source libraries registered with the engine; TearDown undoes the
// registration.
class VexaPixels : public Testing::GpuFixture
{
protected:
    void SetUp() override
    {
        GpuFixture::SetUp();
        // A skipped or fatally failed base setup leaves both library pointers null, and TearDown
        // relies on that to skip them.
        if (IsSkipped() || HasFatalFailure())
            return;
        const std::string game = std::string(R37_SOURCE_DIR) + "/game/";
        for (const char* file : {"Data/Meshes/Mesh1x1.json", "Assets/Sprites/TestTexture.png",
                                 "Assets/Sprites/TestTexture.json"})
        {
            // copy_file does not create folders, so the nested Data/Meshes and Assets/Sprites
            // folders are made first.
            std::filesystem::create_directories(std::filesystem::path(folder.path + "/" + file).parent_path());
            std::filesystem::copy_file(game + file, folder.path + "/" + file);
        }
        EngineCore& engine = EngineCore::GetInstance();
        meshes = engine.AddSystem<AssetLibrarySystem<const Mesh>>();
        sheets = engine.AddSystem<AssetLibrarySystem<const SpriteSource>>();
    }
    void TearDown() override
    {
        auto& systems = EngineCore::GetInstance().systems;
        // Each library is exited, taken out of the engine's system list so the engine keeps no
        // pointer to it, and only then deleted; null ones were never added.
        for (BaseSystem* library : std::initializer_list<BaseSystem*>{meshes, sheets})
        {
            if (!library)
                continue;
            library->Exit();
            systems.erase(std::remove(systems.begin(), systems.end(), library), systems.end());
            delete library;
        }
        GpuFixture::TearDown();
    }

    AssetLibrarySystem<const Mesh>* meshes = nullptr;
    AssetLibrarySystem<const SpriteSource>* sheets = nullptr;
};

TEST_F(VexaPixels, DrawsTheTestTextureTurnedAndMovedByItsOffset)
{
    VexaScene scene;
    scene.Load();
    ASSERT_NE(scene.mesh, nullptr);
    ASSERT_NE(scene.texture, nullptr);
    scene.Initialize();
    scene.offset = Vec2{4.0f, 0.0f}; // 256 pixels right of the centre at 64 pixels a unit
    D3d().BeginFrame();
    scene.Render();
    Capture();

    const Testing::Box ink = InkBox();
    ASSERT_FALSE(ink.Empty());
    // The ink's centre must sit 256 pixels right of the window's centre and on its middle row,
    // within 3 pixels either way.
    EXPECT_NEAR(ink.CenterX(), windowWidth / 2 + 256, 3.0f);
    EXPECT_NEAR(ink.CenterY(), windowHeight / 2, 3.0f);
    // Turned: the box around a turned unit square is wider than the square's 64 pixels.
    EXPECT_GT(ink.Width(), 70);
    // A 64-pixel square turned 45 degrees spans 64 × 1.414 ≈ 90.5 pixels, the widest any turn can
    // make it, so 92 leaves about a pixel and a half for edge blending.
    EXPECT_LT(ink.Width(), 92);
    const Testing::Pixel middle = At(static_cast<int>(ink.CenterX()), static_cast<int>(ink.CenterY()));
    // The pixel at the ink's centre must be at least 60 levels bluer than red.
    EXPECT_GT(middle.b, middle.r + 60) << "the texture's blue checker";
}
}
