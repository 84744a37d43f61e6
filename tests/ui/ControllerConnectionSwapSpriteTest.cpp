// The controller picture following a pad SDL believes in, through the real pad layer and the
// controller system: it swaps in the frame the system notices a plug or an unplug.
#include <memory>

#include <gtest/gtest.h>

#include "engine/ControllerInputSystem.h"
#include "engine/EngineCore.h"
#include "engine/EventSystem.h"
#include "engine/Object.h"
#include "engine/graphics/SpriteSource.h"
#include "engine/graphics/UISprite.h"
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
        engine.AddSystem<EventSystem>();
        controller = engine.AddSystem<ControllerInputSystem>();
        Testing::LogCapture quiet; // the missing pad is logged
        controller->Initialize();
    }
    void TearDown() override
    {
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
        object->Initialize();
        return swap;
    }
    void Frame()
    {
        Testing::LogCapture quiet; // connection changes are logged
        controller->Update(1.0f / 60.0f);
        object->Update(1.0f / 60.0f);
    }

    EngineCore& engine = EngineCore::GetInstance();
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
    EXPECT_EQ(swap->sprite, sprite) << "a screen sprite is a sprite";
    Frame();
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
    EXPECT_FALSE(swap->enabled);
    EXPECT_EQ(swap->sprite, nullptr);
    Frame();
    std::unique_ptr<ControllerConnectionSwapSprite> copy(static_cast<ControllerConnectionSwapSprite*>(swap->Clone()));
    EXPECT_EQ(copy->connectedSprite, &padPicture);
    EXPECT_EQ(copy->sprite, nullptr);
}
