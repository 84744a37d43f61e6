// A menu built from the game's button, toggle and slider archetypes, driven by real key events through
// the window's message pump and read back from the GPU: the lit plank follows the selection, the sound
// toggle's tick goes when it is used, and the grabbed slider's knob moves right with the arrow.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/AliasSystem.h"
#include "engine/AssetLibrarySystem.h"
#include "engine/EventSystem.h"
#include "engine/InputSystem.h"
#include "engine/Object.h"
#include "engine/ObjectFactorySystem.h"
#include "engine/ObjectManager.h"
#include "engine/PlatformSystem.h"
#include "engine/audio/WwiseAudio.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/SpriteSource.h"
#include "gameplay/ComponentRegistry.h"
#include "tests/graphics/GpuFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/WindowTesting.h"
#include "ui/AudioSlider.h"

using namespace R37;
using R37::Testing::Pixel;
using R37::Testing::PushKey;

namespace
{
namespace fs = std::filesystem;

// The menu as a screen archetype would set it out: three items 60 interface units apart.
const char* const kTestMenu = R"({
  "Object Name": "TestMenu",
  "Components": [ { "Component Name": "Transform" } ],
  "Child Objects": [
    { "Object Name": "Play", "Base Archetype": "UI/Menu/ChangeSceneButton", "Components": [
        { "Component Name": "Transform", "Translation": [0, 60] },
        { "Component Name": "UIText", "Text": "Play" },
        { "Component Name": "BaseButton", "Is Active": true, "Down Button": "Sound" },
        { "Component Name": "ChangeSceneButton", "Scene Name": "Meadow" } ] },
    { "Object Name": "Sound", "Base Archetype": "UI/Menu/ToggleAudioButton", "Components": [
        { "Component Name": "UIText", "Text": "Sound" },
        { "Component Name": "BaseButton", "Up Button": "Play", "Down Button": "Volume" } ] },
    { "Object Name": "Volume", "Base Archetype": "UI/Menu/VolumeSlider", "Components": [
        { "Component Name": "Transform", "Translation": [0, -60] },
        { "Component Name": "BaseButton", "Up Button": "Sound" } ] }
  ]
})";

class MenuPixelTest : public R37::Testing::GpuFixture
{
protected:
    void SetUp() override
    {
        GpuFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const fs::path source = R37_SOURCE_DIR "/game";
        fs::create_directories("Data/Objects/UI");
        fs::create_directories("Data/Meshes");
        fs::create_directories("Assets/Sprites");
        fs::copy(source / "Data/Objects/UI/Menu", "Data/Objects/UI/Menu", fs::copy_options::recursive);
        fs::copy_file(source / "Data/Meshes/Mesh1x1.json", "Data/Meshes/Mesh1x1.json");
        for (const auto& entry : fs::directory_iterator(source / "Assets/Sprites"))
        {
            const std::string file = entry.path().filename().string();
            if (file.rfind("Menu", 0) == 0 || file.rfind("Slider", 0) == 0)
                fs::copy_file(entry.path(), "Assets/Sprites/" + file);
        }
        std::ofstream("Data/Objects/TestMenu.json") << kTestMenu;

        Add(new EventSystem());
        platform = Add(new PlatformSystem());
        platform->windowHandle = R37::Testing::StandInWindow(true);
        input = Add(new InputSystem());
        input->Initialize();
        AliasSystem* aliases = Add(new AliasSystem());
        aliases->AddKeyAlias("UP", 'W');
        aliases->AddKeyAlias("DOWN", 'S');
        aliases->AddKeyAlias("RIGHT", 'D');
        aliases->AddKeyAlias("INTERACT", 'E');
        audio = Add(new WwiseAudio());
        audio->volume = 60.0f;
        Add(new AssetLibrarySystem<const Mesh>());
        Add(new AssetLibrarySystem<const SpriteSource>());
        Add(new AssetLibrarySystem<const Font>());
        ObjectFactorySystem* factory = Add(new ObjectFactorySystem());
        RegisterComponents();
        factory->Initialize();

        Object* menu = factory->MakeObject("TestMenu");
        ASSERT_NE(menu, nullptr);
        manager.AddObject(menu);
        Frame();
    }

    void TearDown() override
    {
        manager.Exit();
        EngineCore& engine = EngineCore::GetInstance();
        for (auto system = added.rbegin(); system != added.rend(); ++system)
        {
            if (*system != audio) // never started: its shutdown would only report that
                (*system)->Exit();
            engine.systems.erase(std::remove(engine.systems.begin(), engine.systems.end(), *system),
                                 engine.systems.end());
            delete *system;
        }
        GpuFixture::TearDown();
    }

    template <typename T>
    T* Add(T* system)
    {
        added.push_back(system);
        return EngineCore::GetInstance().AddSystem(system);
    }

    // One frame as the game runs it: keys, then the window's messages, then the menu; drawn and read back.
    void Frame()
    {
        const float dt = 1.0f / 60.0f;
        input->Update(dt);
        platform->Update(dt);
        manager.Update(dt);
        D3d().BeginFrame();
        manager.Render();
        Capture();
    }

    void Press(SDL_Keycode key, SDL_Scancode code)
    {
        PushKey(SDL_KEYDOWN, key, code);
        Frame();
        PushKey(SDL_KEYUP, key, code);
        Frame();
    }

    // The plank face at the left end of the item whose centre is `up` interface units above the window's.
    Pixel PlankAt(float up) const { return At(512 - 110, static_cast<int>(384 - up * 1.28f)); }
    bool IsLit(Pixel p) const { return Near(p, 196, 146, 88, 12); }
    bool IsPlain(Pixel p) const { return Near(p, 120, 84, 56, 12); }

    // Tick-green pixels in the sound toggle's box (its right end, in the middle row).
    int TickPixels() const
    {
        int count = 0;
        for (int y = 371; y <= 397; ++y)
            for (int x = 595; x <= 621; ++x)
                count += Near(At(x, y), 70, 132, 64, 24);
        return count;
    }

    // The rightmost column of knob colour along the slider's row; -1 when none.
    int KnobRightEdge(int r, int g, int b) const
    {
        int right = -1;
        const int row = static_cast<int>(384 + 60 * 1.28f);
        for (int x = 0; x < capturedWidth; ++x)
            for (int y = row - 10; y <= row + 10; ++y)
                if (Near(At(x, y), r, g, b, 12))
                    right = std::max(right, x);
        return right;
    }

    R37::Testing::EventQueue queue;
    std::vector<BaseSystem*> added;
    PlatformSystem* platform = nullptr;
    InputSystem* input = nullptr;
    WwiseAudio* audio = nullptr;
    ObjectManager manager;
};
}

TEST_F(MenuPixelTest, KeysMoveTheLitButtonUseTheToggleAndSlideTheKnob)
{
    EXPECT_TRUE(IsLit(PlankAt(60))) << "Play starts selected";
    EXPECT_TRUE(IsPlain(PlankAt(0)));
    EXPECT_GT(TickPixels(), 10) << "sound is on";

    Press(SDLK_s, SDL_SCANCODE_S);
    EXPECT_TRUE(IsPlain(PlankAt(60)));
    EXPECT_TRUE(IsLit(PlankAt(0)));

    Press(SDLK_e, SDL_SCANCODE_E);
    Frame(); // the toggle updates before its button: it flips the frame after the use
    Frame(); // and shows it one update later
    EXPECT_EQ(audio->volume, 0.0f);
    EXPECT_EQ(TickPixels(), 0) << "the box is empty";
    EXPECT_TRUE(IsLit(PlankAt(0))) << "still selected, in the off look";

    // Down to the slider, grab it, and hold the right arrow for half a second.
    Press(SDLK_s, SDL_SCANCODE_S);
    Press(SDLK_e, SDL_SCANCODE_E);
    for (int i = 0; i < 60; ++i)
        Frame(); // the knob settles at the silent end
    ASSERT_TRUE(manager.FindObject("Volume")->GetComponent<AudioSlider>()->isGrabbed);
    const int before = KnobRightEdge(246, 214, 110); // the held knob's gold
    ASSERT_GE(before, 0);
    PushKey(SDL_KEYDOWN, SDLK_d, SDL_SCANCODE_D);
    for (int i = 0; i < 30; ++i)
        Frame();
    PushKey(SDL_KEYUP, SDLK_d, SDL_SCANCODE_D);
    Frame();
    EXPECT_GT(audio->volume, 5.0f);
    for (int i = 0; i < 60; ++i)
        Frame();
    const int after = KnobRightEdge(246, 214, 110);
    // The track is 190 interface units long for 0 to 99.
    EXPECT_NEAR(after - before, audio->volume / 99.0f * 190.0f * 1.28f, 4.0f);
}
