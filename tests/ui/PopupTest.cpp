// Popups and proximity effects in a running world, with the player walked to chosen distances.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/graphics/UIText.h"
#include "tests/engine/ProbeComponent.h"
#include "tests/support/ImGuiCapture.h"
#include "tests/ui/UiTesting.h"
#include "ui/Popup.h"
#include "ui/ProximityEffect.h"

using namespace R37;
using R37::Testing::ReadJson;
using R37::Testing::WriteJson;

namespace
{
// Each test gets an object named "Player" from SetUp. The popups and proximity effects measure
// against it, and destroying it is how the tests check the case with no player.
class PopupTest : public R37::Testing::UiWorld
{
protected:
    void SetUp() override
    {
        UiWorld::SetUp();
        player = Place("Player", {});
    }

    // Moves the player along x from the origin, where the popups stand, and runs one frame.
    void PlayerAt(float x)
    {
        // Only the translation is written, so the player stays on the x axis and the distance to a
        // popup at the origin is |x|.
        Transform* transform = player->GetComponent<Transform>();
        transform->translation = Vec2{x, 0.0f};
        // The translation is written directly, so the dirty flag is raised by hand before the
        // frame measures the new position.
        transform->isDirty = true;
        // Exactly one frame per call, so every step of a walk is measured once.
        Frame(0.016f);
    }

    Object* player = nullptr;
};
}

TEST_F(PopupTest, SwitchesItsComponentsWithAGapBetweenTheTwoDistances)
{
    auto* popup = new Popup();
    // Activate 2 and deactivate 3 leave a gap between 2 and 3 where the state holds. "Missing"
    // names no component on the object and must not stop the other two from being switched.
    ReadJson(*popup, R"({"Activate Distance": 2, "Deactivate Distance": 3,
        "Components": ["UIText", "Missing", "Probe"],
        "On Activate": [{"Events": [{"Key": "HintShown"}]}],
        "On Deactivate": [{"Events": [{"Key": "HintHidden"}]}]})");
    auto* text = new UIText();
    auto* secondText = new UIText();
    auto* probe = new Testing::Probe();
    // There are two UIText components, so the test can check that the name matches only the first
    // one.
    Place("Hint", {popup, text, secondText, probe});
    // The walk starts far away, so the listed components begin switched off.
    PlayerAt(10.0f);
    EXPECT_FALSE(text->enabled) << "listed components start switched off";
    EXPECT_FALSE(probe->enabled);
    EXPECT_TRUE(secondText->enabled) << "only the first component of a name";

    struct Step
    {
        float x;
        bool shown;
        std::vector<std::string> events; // sent by the combo played in the step before
    };
    // Trace: at 2.0 the distance is not below 2, so it stays off. At 1.0 it turns on, and
    // HintShown arrives one step later at 2.5, which is in the gap, so it holds. At -3.0 the
    // distance 3 is not above 3, so it stays on. At 3.5 it turns off. At 2.5, HintHidden arrives
    // and it holds. At 1.9 it turns on again.
    const std::vector<Step> walk = {
        {2.0f, false, {}},            // exactly at the distance: strict
        {1.0f, true, {}},
        {2.5f, true, {"HintShown"}},  // in the gap: stays on
        {-3.0f, true, {}},            // exactly at the far distance: strict
        {3.5f, false, {}},
        {2.5f, false, {"HintHidden"}}, // in the gap: stays off
        {1.9f, true, {}},
    };
    // This drops what setup and the first frame sent, so each step compares only its own events.
    TakeSent();
    for (const Step& step : walk)
    {
        SCOPED_TRACE("player at " + std::to_string(step.x));
        PlayerAt(step.x);
        EXPECT_EQ(popup->isActive, step.shown);
        EXPECT_EQ(text->enabled, step.shown);
        EXPECT_EQ(probe->enabled, step.shown);
        EXPECT_TRUE(secondText->enabled);
        EXPECT_EQ(TakeSent(), step.events);
    }
}

TEST_F(PopupTest, DefaultDistancesNeverShowAndNoPlayerChangesNothing)
{
    auto* never = new Popup();
    // With no distances read, both distances keep their defaults.
    ReadJson(*never, R"({"Components": ["UIText"]})");
    auto* text = new UIText();
    Place("Never", {never, text});
    PlayerAt(0.0f);
    EXPECT_FALSE(never->isActive) << "the player on the spot is not closer than 0";
    EXPECT_FALSE(text->enabled);

    auto* shown = new Popup();
    // Equal distances leave no gap, so one step inside is enough to show it.
    ReadJson(*shown, R"({"Activate Distance": 5, "Deactivate Distance": 5, "Components": ["UIText"]})");
    auto* shownText = new UIText();
    Place("Shown", {shown, shownText});
    PlayerAt(1.0f);
    ASSERT_TRUE(shown->isActive);
    player->Destroy();
    // Two frames follow, so at least one update runs after the destroyed player is gone.
    Frame(0.016f);
    Frame(0.016f);
    EXPECT_TRUE(shown->isActive) << "without a player the popup keeps its state";
    EXPECT_TRUE(shownText->enabled);
}

TEST_F(PopupTest, ProximityEffectPlaysOnEveryEntryIntoItsCircle)
{
    auto* proximity = new ProximityEffect();
    ReadJson(*proximity, R"({"Distance": 2, "Effect": [{"Events": [{"Key": "Rustle"}]}]})");
    Place("Bush", {proximity});
    // Starting outside makes the first step at 1.0 an entry.
    PlayerAt(5.0f);

    int rustles = 0;
    // Trace: 1.0 enters (rustle 1), 0.5 stays in, 2.0 is on the edge and counts as out, 3.0 stays
    // out, 1.5 enters (rustle 2), 1.0 stays in, and 5.0 leaves.
    for (float x : {1.0f, 0.5f, 2.0f, 3.0f, 1.5f, 1.0f, 5.0f})
    {
        PlayerAt(x);
        for (const std::string& name : TakeSent())
            rustles += name == "Rustle";
    }
    // The extra frame collects any event from a combo played in the last step of the loop.
    PlayerAt(5.0f);
    for (const std::string& name : TakeSent())
        rustles += name == "Rustle";
    EXPECT_EQ(rustles, 2) << "in, out (exactly at the edge counts as out), in again";
    EXPECT_FALSE(proximity->isInArea);

    PlayerAt(0.0f);
    ASSERT_TRUE(proximity->isInArea);
    player->Destroy();
    Frame(0.016f);
    Frame(0.016f);
    EXPECT_TRUE(proximity->isInArea) << "without a player nothing is measured";
}

TEST_F(PopupTest, WritesAndCopiesItsSettings)
{
    // This popup is never placed, so only reading, writing, cloning and drawing run.
    Popup popup;
    ReadJson(popup, R"({"Activate Distance": 2, "Deactivate Distance": 3, "Components": ["UISprite", "UIText"],
        "On Activate": [{"Events": [{"Key": "A"}]}]})");
    // Set by hand to check that Clone carries runtime state as well as settings.
    popup.isActive = true;
    const nlohmann::json written = WriteJson(popup);
    EXPECT_EQ(written["Activate Distance"], 2.0);
    EXPECT_EQ(written["Deactivate Distance"], 3.0);
    EXPECT_EQ(written["Components"], nlohmann::json({"UISprite", "UIText"}));
    EXPECT_EQ(written["On Activate"][0]["Events"][0]["Key"], "A");

    std::unique_ptr<Popup> copy(static_cast<Popup*>(popup.Clone()));
    EXPECT_TRUE(copy->isActive);
    EXPECT_EQ(copy->components, popup.components);
    EXPECT_EQ(copy->onActivate.comboOwner, copy.get()) << "the copy's combos play for the copy";
    EXPECT_EQ(copy->onDeactivate.comboOwner, copy.get());

    // The component list is drawn numbered from 1, each entry with a leading space.
    const std::string shown = Testing::CaptureImGuiText([&] { popup.DrawImGui(); });
    EXPECT_NE(shown.find(" 1. UISprite"), std::string::npos) << shown;
    EXPECT_NE(shown.find(" 2. UIText"), std::string::npos) << shown;

    ProximityEffect proximity;
    ReadJson(proximity, R"({"Distance": 1.5})");
    EXPECT_EQ(WriteJson(proximity)["Distance"], 1.5);
    std::unique_ptr<ProximityEffect> proximityCopy(static_cast<ProximityEffect*>(proximity.Clone()));
    EXPECT_EQ(proximityCopy->distance, 1.5f);
    EXPECT_EQ(proximityCopy->effect.comboOwner, proximityCopy.get());
}
