// The goal panel over a running scene: bars built from the bar archetype as sub goals appear, fills
// easing toward the inventory's share of each need, the check and "Finish" at the full mark, bars
// reused across goals, the background chosen by the number of sub goals, and the giver's picture.
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteSource.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/HudWorld.h"
#include "ui/GoalUI.h"

using namespace R37;

namespace
{
// The fill child spans x 10 to 110 in the archetype: centre 60, length 100.
const char* const kBarArchetype = R"({
  "Object Name": "BaseBar",
  "Components": [
    {"Component Name": "Transform", "Translation": [40, -20]},
    {"Component Name": "BarEffects", "Finish": [{"Events": [{"Key": "BarFinished"}]}]}
  ],
  "Child Objects": [
    {"Object Name": "Resource", "Components": [{"Component Name": "Transform"}, {"Component Name": "Sprite"}]},
    {"Object Name": "Bar", "Components": [{"Component Name": "Transform", "Translation": [60, 3], "Scale": [100, 8]}]},
    {"Object Name": "Check", "Components": [{"Component Name": "Transform"}]}
  ]
})";

size_t Count(const std::string& text, const std::string& piece)
{
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++count;
    return count;
}

class GoalUITest : public R37::Testing::HudWorld
{
protected:
    void SetUp() override
    {
        HudWorld::SetUp();
        WriteArchetype("UI/Goal/BaseBar", kBarArchetype);
        giver = Place("Elder", {new Sprite()});
        giverSheet = std::make_unique<SpriteSource>("Elder.png");
        giver->GetComponent<Sprite>()->spriteSource = giverSheet.get();
    }

    // The panel with its indicator and background; extra component keys go into GoalUI's block.
    GoalUI* MakePanel(const std::string& goalKeys = R"("Bar Speed": 1, "Bar Y Spacing": 30)")
    {
        panel = Build(R"({"Object Name": "GoalPanel",
          "Components": [{"Component Name": "Transform"}, {"Component Name": "GoalUI", )" + goalKeys + R"(}],
          "Child Objects": [
            {"Object Name": "NPCIndicator", "Components": [{"Component Name": "Transform"}, {"Component Name": "Sprite"}]},
            {"Object Name": "Background", "Components": [{"Component Name": "Transform"}, {"Component Name": "Sprite"}]}
          ]})");
        return panel->GetComponent<GoalUI>();
    }

    void SetGoal(Object* target, const std::vector<SubGoal>& subGoals)
    {
        Goal goal;
        goal.target = target;
        goal.key = "Delivered";
        goal.subGoals = subGoals;
        goals->SetGoal(goal);
    }

    static Transform* FillOf(const GoalUI::Bar& bar) { return bar.object->GetChild("Bar")->GetComponent<Transform>(); }
    static bool CheckShown(const GoalUI::Bar& bar) { return bar.object->GetChild("Check")->enabled; }

    Object* giver = nullptr;
    Object* panel = nullptr;
    std::unique_ptr<SpriteSource> giverSheet;
};
}

TEST_F(GoalUITest, FillsEaseTowardTheHeldShareAndFinishOnceAtTheFullMark)
{
    GoalUI* ui = MakePanel();
    inventory->AddItem("WOOD", 3);
    SetGoal(giver, {{"Wood", 4}, {"STONE", 0}}); // names as written in the data; 0 needed is full at once
    Frame(0.0f);
    ASSERT_EQ(ui->bars.size(), 2u);
    EXPECT_FLOAT_EQ(ui->fillCenterX, 60.0f);
    EXPECT_FLOAT_EQ(ui->fillWidth, 100.0f);

    Frames(60);
    // One second at rate 1 closes 1 - (59/60)^60 of the gap toward 3/4.
    const float expected = 0.75f * (1.0f - std::pow(59.0f / 60.0f, 60.0f));
    EXPECT_NEAR(ui->bars[0].fill, expected, 1e-4f);
    Transform* fill = FillOf(ui->bars[0]);
    EXPECT_NEAR(fill->scale.x, 100.0f * expected, 1e-2f);
    EXPECT_NEAR(fill->translation.x, 10.0f + 50.0f * expected, 1e-2f) << "grows from the left end";
    EXPECT_FLOAT_EQ(fill->translation.y, 0.0f);
    EXPECT_FLOAT_EQ(fill->scale.y, 8.0f);
    EXPECT_FALSE(CheckShown(ui->bars[0]));
    EXPECT_EQ((*counter)["BarFinished"], 0);

    Frames(300); // the stone bar passes 0.99 after about 4.6 s
    EXPECT_GT(ui->bars[1].fill, 0.99f);
    EXPECT_TRUE(CheckShown(ui->bars[1]));
    EXPECT_FALSE(CheckShown(ui->bars[0]));
    EXPECT_EQ((*counter)["BarFinished"], 1);
    Frames(120);
    EXPECT_EQ((*counter)["BarFinished"], 1) << "stays checked without playing again";

    inventory->AddItem("WOOD", 1); // 4 of 4
    Frames(360);
    EXPECT_TRUE(CheckShown(ui->bars[0]));
    EXPECT_EQ((*counter)["BarFinished"], 2);

    // A new goal already gathered: its fills start over from empty and finish again.
    Object* other = Place("Carpenter", {new Sprite()});
    SetGoal(other, {{"WOOD", 2}, {"STONE", 0}});
    Frame(Step);
    EXPECT_LT(ui->bars[0].fill, 0.1f);
    EXPECT_LT(ui->bars[1].fill, 0.1f);
    EXPECT_FALSE(CheckShown(ui->bars[0]));
    Frames(360);
    EXPECT_EQ((*counter)["BarFinished"], 4);
}

TEST_F(GoalUITest, BarsAreBuiltOnceAndHiddenWhenAGoalHasFewerSubGoals)
{
    GoalUI* ui = MakePanel();
    struct Stage
    {
        size_t subGoals;
        std::vector<bool> shown; // per bar built so far
    } stages[] = {{3, {true, true, true}}, {1, {true, false, false}}, {2, {true, true, false}}, {0, {false, false, false}}};
    for (const Stage& step : stages)
    {
        SetGoal(giver, std::vector<SubGoal>(step.subGoals, SubGoal{"BERRY", 5}));
        Frame(Step);
        ASSERT_EQ(ui->bars.size(), 3u) << step.subGoals << " sub goals: no bar built beyond the three";
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(ui->bars[i].object->enabled, step.shown[i]) << step.subGoals << " sub goals, bar " << i;
    }
    // One spacing lower each, from the archetype's place; all of them children of the panel.
    for (size_t i = 0; i < 3; ++i)
    {
        const Transform* transform = ui->bars[i].object->GetComponent<Transform>();
        EXPECT_FLOAT_EQ(transform->translation.y, -20.0f - 30.0f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(transform->translation.x, 40.0f);
        EXPECT_EQ(ui->bars[i].object->parent, panel);
    }
    EXPECT_EQ(panel->children.size(), 5u);
}

TEST_F(GoalUITest, TheBackgroundFollowsTheSubGoalCountAndTheIndicatorTheGiver)
{
    GoalUI* ui = MakePanel(R"("Backgrounds": [{"Position": [1, 1]}, {"Position": [2, 2]}, {"Position": [3, 3]},
                                               {"Position": [4, 4]}])");
    Transform* background = panel->GetChild("Background")->GetComponent<Transform>();
    Object* indicator = panel->GetChild("NPCIndicator");
    struct Case
    {
        size_t subGoals;
        float expectedX; // the position the background ends up at
    } cases[] = {{1, 1}, {2, 2}, {6, 4}, {0, 4}}; // six uses the last entry; none keeps the last state
    for (const Case& c : cases)
    {
        SetGoal(giver, std::vector<SubGoal>(c.subGoals, SubGoal{"WOOD", 1}));
        Frame(Step);
        EXPECT_FLOAT_EQ(background->translation.x, c.expectedX) << c.subGoals << " sub goals";
    }
    EXPECT_EQ(ui->backgrounds.size(), 4u);

    // The indicator shows the giver's current picture, following it from frame to frame.
    EXPECT_TRUE(indicator->enabled);
    EXPECT_EQ(indicator->GetComponent<Sprite>()->spriteSource, giverSheet.get());
    SpriteSource waving("ElderWave.png");
    giver->GetComponent<Sprite>()->spriteSource = &waving;
    Frame(Step);
    EXPECT_EQ(indicator->GetComponent<Sprite>()->spriteSource, &waving);

    // A giver with no picture of its own hides the portrait instead of leaving the last one (or an
    // untextured square after a reload) in its place.
    Object* faceless = Place("Basket", {});
    SetGoal(faceless, {{"WOOD", 1}});
    Frame(Step);
    EXPECT_FALSE(indicator->enabled);
    SetGoal(giver, {{"WOOD", 1}});
    Frame(Step);
    EXPECT_TRUE(indicator->enabled);

    SetGoal(nullptr, {});
    Frame(Step);
    EXPECT_FALSE(indicator->enabled);
    giver->GetComponent<Sprite>()->spriteSource = giverSheet.get(); // before the local sheet goes
}

TEST_F(GoalUITest, AMissingBarArchetypeLeavesThePanelWithoutBarsAndTheGameGoingOn)
{
    std::filesystem::remove(folder.path + "/Data/Objects/UI/Goal/BaseBar.json");
    Testing::LogCapture log(TraceWarning);
    GoalUI* ui = MakePanel(R"("Backgrounds": [{"Position": [7, 7]}])");
    SetGoal(giver, {{"WOOD", 1}});
    Frames(3);
    EXPECT_TRUE(ui->bars.empty());
    EXPECT_FLOAT_EQ(panel->GetChild("Background")->GetComponent<Transform>()->translation.x, 0.0f)
        << "the update stops before the background";
    EXPECT_NE(log.Text().find("UI/Goal/BaseBar"), std::string::npos);
}

TEST_F(GoalUITest, WhatFailedToLoadIsAskedForOnceWhileThePanelLives)
{
    // No GPU here: every icon sheet fails. A second of frames asks for each once, not once a frame.
    Testing::LogCapture log(TraceWarning);
    GoalUI* ui = MakePanel();
    SetGoal(giver, {{"WOOD", 2}, {"Stone", 1}});
    Frames(60);
    ASSERT_EQ(ui->bars.size(), 2u);
    std::string text = log.Text();
    for (const char* sheet : {"ItemWood.png", "ItemStone.png"})
    {
        EXPECT_EQ(Count(text, sheet), 1u) << sheet << "\n" << text;
    }
    EXPECT_EQ(ui->bars[0].object->GetChild("Resource")->GetComponent<Sprite>()->spriteSource, nullptr);

    // A missing bar archetype: one failed entry in the factory and one report, however long it is asked.
    std::filesystem::remove(folder.path + "/Data/Objects/UI/Goal/BaseBar.json");
    factory->ClearArchetypes();
    Testing::LogCapture missing(TraceWarning);
    SetGoal(giver, {{"WOOD", 1}, {"Stone", 1}, {"Berry", 1}});
    Frames(60);
    EXPECT_EQ(ui->bars.size(), 2u);
    EXPECT_EQ(Count(missing.Text(), "[ObjectFactorySystem] Failed to make object out of: \"UI/Goal/BaseBar\""), 1u)
        << missing.Text();
    EXPECT_EQ(factory->archetypes.size(), 1u);
}

TEST_F(GoalUITest, ACloneKeepsTheSettingsButNotTheBars)
{
    GoalUI* ui = MakePanel(R"("Bar Speed": 2.5, "Bar Y Spacing": 12, "Backgrounds": [{"Position": [5, 6]}])");
    SetGoal(giver, {{"WOOD", 1}});
    Frame(Step);
    std::unique_ptr<GoalUI> copy(static_cast<GoalUI*>(ui->Clone()));
    EXPECT_FLOAT_EQ(copy->barSpeed, 2.5f);
    EXPECT_FLOAT_EQ(copy->barYSpacing, 12.0f);
    EXPECT_FLOAT_EQ(copy->fillWidth, 100.0f);
    ASSERT_EQ(copy->backgrounds.size(), 1u);
    EXPECT_TRUE(copy->bars.empty());
    EXPECT_EQ(copy->goalTarget, nullptr);
    EXPECT_EQ(copy->npcIndicator, nullptr);
    // Written back, the backgrounds come out in the form they are read in.
    const nlohmann::json written = Testing::WriteJson(*copy);
    EXPECT_EQ(written["Backgrounds"][0]["Position"], nlohmann::json({5.0, 6.0}));
    EXPECT_EQ(written["Backgrounds"][0]["Sprite"], "NULL");
}
