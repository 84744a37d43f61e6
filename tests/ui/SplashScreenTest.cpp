// Splash cards in a running world: fades, timing, the change to the next scene and the skip keys.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ControllerInputSystem.h"
#include "engine/InputSystem.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/UIText.h"
#include "tests/ui/UiTesting.h"
#include "ui/SplashScreen.h"

using namespace R37;
using R37::Testing::ReadJson;

namespace
{
constexpr int KeyReturn = 0x0D;

class SplashScreenTest : public R37::Testing::UiWorld
{
protected:
    // A splash object as the front end builds it: Transform, Sprite, UIText and the cards.
    SplashScreen* Splash(const std::string& cards)
    {
        splash = new SplashScreen();
        ReadJson(*splash, cards);
        sprite = new Sprite();
        text = new UIText();
        text->text = "before";
        object = Place("Splash", {sprite, text, splash});
        Frame(0.0f);
        return splash;
    }

    // The name of the scene asked for and not yet switched to; empty when none is.
    std::string Requested() const
    {
        return scenes->pending && scenes->pending != scenes->current ? scenes->pending->name : "";
    }

    SplashScreen* splash = nullptr;
    Sprite* sprite = nullptr;
    UIText* text = nullptr;
    Object* object = nullptr;
};
}

TEST_F(SplashScreenTest, ACardFadesInStaysFadesOutAndThenTheSceneChanges)
{
    Splash(R"({"Next Scene": "MainMenu", "Splash Screens": [{"Image Name": "Logo.png", "Text": "A studio",
        "Text Color": [1, 0.5, 0, 1], "Image Scale": [4, 2],
        "Fade In Duration": 1, "Display Duration": 2, "Fade Out Duration": 1}]})");
    // The first update of the scene ran with no time passing: the fade-in has not moved.
    EXPECT_EQ(text->text, "A studio");
    EXPECT_FLOAT_EQ(object->GetComponent<Transform>()->scale.x, 4.0f);
    EXPECT_FLOAT_EQ(object->GetComponent<Transform>()->scale.y, 2.0f);

    // Quarter seconds: the sprite's and the text's alpha after each frame; the scene is asked for at 4 s.
    const std::vector<float> alphas = {0.25f, 0.5f, 0.75f, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0.75f, 0.5f, 0.25f, 0};
    for (size_t frame = 0; frame < alphas.size(); ++frame)
    {
        SCOPED_TRACE("after " + std::to_string((frame + 1) * 0.25f) + " s");
        EXPECT_EQ(Requested(), "");
        Frame(0.25f);
        EXPECT_NEAR(sprite->alpha, alphas[frame], 1e-5f);
        EXPECT_NEAR(text->color.a, alphas[frame], 1e-5f);
        EXPECT_FLOAT_EQ(text->color.g, 0.5f) << "the card's own colour";
    }
    EXPECT_EQ(Requested(), "MainMenu");
    Frame(0.25f);
    EXPECT_EQ(scenes->current->name, "MainMenu") << "switched at the scene system's next update";
}

TEST_F(SplashScreenTest, CardsWithoutAFadeInOrOutFollowTheirOddTimings)
{
    // Only an image: hidden from the start, the display passes at once and with no fade-out the card stays.
    Splash(R"({"Next Scene": "MainMenu", "Splash Screens": [{"Image Name": "Logo.png"}]})");
    EXPECT_EQ(sprite->alpha, 0.0f);
    EXPECT_EQ(text->text, "before") << "a card without text leaves the text alone";
    for (int frame = 0; frame < 200; ++frame)
        Frame(0.1f);
    EXPECT_EQ(sprite->alpha, 0.0f);
    EXPECT_EQ(Requested(), "") << "waits for a skip";
    EXPECT_EQ(splash->entries[0].displayDuration, 0.0f);

    // No fade-in: the fade-out starts from 0 and takes the alpha below 0, then the next card shows.
    object->Destroy();
    Splash(R"({"Next Scene": "MainMenu", "Splash Screens": [
        {"Text": "first", "Display Duration": 5, "Fade Out Duration": 1},
        {"Text": "second", "Text Color": [0, 1, 0, 1], "Fade In Duration": 1}]})");
    EXPECT_EQ(text->text, "first");
    Frame(0.5f);
    EXPECT_NEAR(text->color.a, -0.5f, 1e-5f) << "never visible";
    Frame(0.5f);
    EXPECT_EQ(text->text, "second");
    EXPECT_EQ(text->color.g, 1.0f);
    EXPECT_EQ(text->color.a, 0.0f);
    EXPECT_EQ(splash->currentEntry, 1);
}

TEST_F(SplashScreenTest, HoldingASkipKeyAsksForTheNextSceneEveryUpdateUntilItSwitches)
{
    InputSystem* input = Add(new InputSystem());
    Splash(R"({"Next Scene": "MainMenu", "Splash Screens": [{"Text": "studio", "Fade In Duration": 1,
        "Display Duration": 1, "Fade Out Duration": 1}]})");
    input->currentKeys[KeyReturn] = true;
    Frame(0.1f);
    EXPECT_EQ(Requested(), "MainMenu");
    BaseScene* firstRequest = scenes->pending;
    splash->Update(0.1f);
    EXPECT_NE(scenes->pending, firstRequest) << "asked again while held";
    EXPECT_EQ(Requested(), "MainMenu");
    Frame(0.1f);
    EXPECT_EQ(scenes->current->name, "MainMenu");
    EXPECT_EQ(Requested(), "") << "the splash went with its scene: one switch";
}

TEST_F(SplashScreenTest, AConnectedPadsStartOrASkipsAndItsOtherButtonsDoNot)
{
    Add(new InputSystem());
    ControllerInputSystem* controller = Add(new ControllerInputSystem());
    struct Case
    {
        bool connected;
        GamepadButton held;
        bool skips;
    } cases[] = {
        {true, GamepadButton::B, false},     {true, GamepadButton::Back, false},
        {true, GamepadButton::X, false},     {false, GamepadButton::Start, false},
        {false, GamepadButton::A, false},    {true, GamepadButton::Start, true},
        {true, GamepadButton::A, true},
    };
    for (const Case& c : cases)
    {
        std::fill(std::begin(controller->buttons), std::end(controller->buttons), false);
        Splash(R"({"Next Scene": "MainMenu", "Splash Screens": [{"Text": "studio", "Fade In Duration": 5,
            "Display Duration": 5, "Fade Out Duration": 5}]})");
        controller->isConnected = c.connected;
        controller->buttons[static_cast<int>(c.held)] = true;
        splash->Update(0.01f);
        const std::string which = std::to_string(static_cast<int>(c.held)) + (c.connected ? " connected" : " unplugged");
        EXPECT_EQ(Requested(), c.skips ? "MainMenu" : "") << which;
        if (!c.skips)
            object->Destroy(); // the next case brings its own splash
        Frame(0.0f);
    }
}

TEST_F(SplashScreenTest, ReadingAppendsCardsAndAnEmptySequenceMovesOnAtOnce)
{
    SplashScreen twice;
    ReadJson(twice, R"({"Splash Screens": [{"Text": "one"}]})");
    ReadJson(twice, R"({"Splash Screens": [{"Text": "two", "Image Scale": [3, 3]}], "Next Scene": "Meadow"})");
    ASSERT_EQ(twice.entries.size(), 2u);
    EXPECT_EQ(twice.entries[0].text, "one");
    EXPECT_EQ(twice.entries[0].imageName, "NULLSPRITE");
    EXPECT_EQ(twice.entries[0].displayDuration, 1.0f);
    EXPECT_EQ(twice.entries[1].imageScale.x, 3.0f);
    EXPECT_EQ(twice.nextScene, "Meadow");
    std::unique_ptr<SplashScreen> copy(static_cast<SplashScreen*>(twice.Clone()));
    EXPECT_EQ(copy->entries.size(), 2u);

    Splash(R"({"Next Scene": "MainMenu"})");
    Frame(0.1f);
    EXPECT_EQ(scenes->current->name, "MainMenu") << "nothing to show: on to the next scene";
}
