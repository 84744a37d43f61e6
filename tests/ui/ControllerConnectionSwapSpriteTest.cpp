// The controller picture following a pad SDL believes in, through the real pad layer and the
// controller system: it swaps in the frame the system notices a plug or an unplug.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/AssetLibrarySystem.h"
#include "engine/ControllerInputSystem.h"
#include "engine/EngineCore.h"
#include "engine/EventSystem.h"
#include "engine/Stream.h"
#include "engine/Object.h"
#include "engine/graphics/SpriteSource.h"
#include "engine/graphics/UISprite.h"
#include "tests/graphics/GpuFixture.h"
#include "tests/support/ImGuiCapture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/VirtualPad.h"
#include "tests/support/WindowTesting.h"
#include "ui/ControllerConnectionSwapSprite.h"

using namespace R37;

namespace
{
class ControllerConnectionSwapSpriteTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The event system is added before the controller system, and both are exited and deleted
        // by ResetEngine in TearDown.
        engine.AddSystem<EventSystem>();
        controller = engine.AddSystem<ControllerInputSystem>();
        Testing::LogCapture quiet; // the missing pad is logged
        controller->Initialize();
    }
    void TearDown() override
    {
        // The object is null when a test ends before Make, so there is nothing to exit.
        if (object)
        {
            object->Exit();
            delete object;
        }
        Testing::ResetEngine();
    }

    // An object with a screen sprite (optional) and the swap, initialised.
    ControllerConnectionSwapSprite* Make(bool withSprite, const SpriteSource* connected,
                                         const SpriteSource* disconnected)
    {
        object = new Object("ControllerIndicator");
        if (withSprite)
            object->AddComponent(sprite = new UISprite());
        auto* swap = new ControllerConnectionSwapSprite();
        swap->connectedSprite = connected;
        swap->disconnectedSprite = disconnected;
        object->AddComponent(swap);
        // Initialize is where the swap looks for the sprite on its object. The tests check what it
        // finds right after Make.
        object->Initialize();
        return swap;
    }
    void Frame()
    {
        Testing::LogCapture quiet; // connection changes are logged
        // The controller updates before the object, so the swap sees a plug or unplug in the same
        // frame the system notices it.
        controller->Update(1.0f / 60.0f);
        object->Update(1.0f / 60.0f);
    }

    EngineCore& engine = EngineCore::GetInstance();
    // The queue is declared before the pad. The events subsystem is therefore up when the pad is
    // made, and is flushed and shut only after the pad is destroyed.
    Testing::EventQueue queue;
    Testing::VirtualPad pad;
    ControllerInputSystem* controller = nullptr;
    Object* object = nullptr;
    UISprite* sprite = nullptr;
    SpriteSource padPicture{"PadConnected.png"};
    SpriteSource keysPicture{"PadDisconnected.png"};
};
}

TEST_F(ControllerConnectionSwapSpriteTest, ThePictureSwapsInTheFrameThePadIsPluggedOrPulled)
{
    ControllerConnectionSwapSprite* swap = Make(true, &padPicture, &keysPicture);
    // The UISprite is found as the swap's sprite even though it is a screen sprite.
    EXPECT_EQ(swap->sprite, sprite) << "a screen sprite is a sprite";
    Frame();
    // No pad is plugged yet, so the first frame shows the disconnected picture.
    EXPECT_EQ(sprite->spriteSource, &keysPicture);
    ASSERT_TRUE(pad.Plug());
    Frame();
    EXPECT_EQ(sprite->spriteSource, &padPicture);
    pad.Unplug();
    Frame();
    EXPECT_EQ(sprite->spriteSource, &keysPicture);
}

TEST_F(ControllerConnectionSwapSpriteTest, WithOnlyTheConnectedPictureUnpluggingClearsIt)
{
    // The pad is plugged before the object exists, so the connected picture is chosen without any
    // change being noticed.
    ASSERT_TRUE(pad.Plug());
    Make(true, &padPicture, nullptr);
    Frame();
    EXPECT_EQ(sprite->spriteSource, &padPicture);
    pad.Unplug();
    Frame();
    EXPECT_EQ(sprite->spriteSource, nullptr);
}

TEST_F(ControllerConnectionSwapSpriteTest, WithoutASpriteItDisablesItself)
{
    ControllerConnectionSwapSprite* swap = Make(false, &padPicture, &keysPicture);
    // With no sprite to drive, the swap turns itself off during Initialize. Frames after that
    // leave it alone.
    EXPECT_FALSE(swap->enabled);
    EXPECT_EQ(swap->sprite, nullptr);
    Frame();
    std::unique_ptr<ControllerConnectionSwapSprite> copy(static_cast<ControllerConnectionSwapSprite*>(swap->Clone()));
    // A clone keeps the pictures but not the sprite, which a copy finds again on its own object.
    EXPECT_EQ(copy->connectedSprite, &padPicture);
    EXPECT_EQ(copy->sprite, nullptr);
}

TEST_F(ControllerConnectionSwapSpriteTest, TheInspectorShowsNullForAMissingPicture)
{
    ControllerConnectionSwapSprite* swap = Make(true, &padPicture, nullptr);
    // Inspector text is captured line by line. A picture that is not set reads as NULL.
    EXPECT_EQ(Testing::CaptureImGuiText([swap] { swap->DrawImGui(); }),
              "Connected Asset: PadConnected.png\nDisconnected Asset: NULL");
    swap->connectedSprite = nullptr;
    swap->disconnectedSprite = &keysPicture;
    EXPECT_EQ(Testing::CaptureImGuiText([swap] { swap->DrawImGui(); }),
              "Connected Asset: NULL\nDisconnected Asset: PadDisconnected.png");
}

namespace
{
// Reading needs real sheets, and loading a sheet needs the GPU.
class ControllerConnectionSwapSpriteReadTest : public Testing::GpuFixture
{
};
}

TEST_F(ControllerConnectionSwapSpriteReadTest, EachKeyFillsItsOwnPicture)
{
    EngineCore& engine = EngineCore::GetInstance();
    auto* sheets = engine.AddSystem<AssetLibrarySystem<const SpriteSource>>();
    const std::string sprites = std::string(R37_SOURCE_DIR) + "/game/Assets/Sprites/";
    std::filesystem::create_directories(folder.path + "/Assets/Sprites");
    // Real PNGs from the game are copied under new names, so the names in the block resolve to
    // sheets inside the test folder.
    std::filesystem::copy_file(sprites + "ItemWood.png", folder.path + "/Assets/Sprites/Pad.png");
    std::filesystem::copy_file(sprites + "ItemStone.png", folder.path + "/Assets/Sprites/Keys.png");

    ControllerConnectionSwapSprite swap;
    // Each key is read into its own picture by name, through the sheet library added above.
    Stream block(folder.Write("block.json", R"({"Connected Sprite": "Pad.png", "Disconnected Sprite": "Keys.png"})"));
    swap.Read(block);
    ASSERT_NE(swap.connectedSprite, nullptr);
    ASSERT_NE(swap.disconnectedSprite, nullptr);
    EXPECT_EQ(swap.connectedSprite->name, "Pad.png");
    EXPECT_EQ(swap.disconnectedSprite->name, "Keys.png");
    // The sheets go while the GPU context is still there.
    sheets->Exit();
    // The sheet library is taken out of the engine's list so it is not exited and deleted a second
    // time along with the other systems.
    engine.systems.erase(std::remove(engine.systems.begin(), engine.systems.end(), sheets), engine.systems.end());
    delete sheets;
}
