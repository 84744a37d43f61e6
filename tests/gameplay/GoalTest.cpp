// Goals: delivering at a station through the inventory counts, the published current goal and what
// happens to it when its station leaves (also after the goal system is gone), the station's data, and
// the guide arrow's place, turn and visibility.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/graphics/Sprite.h"
#include "gameplay/GoalGuide.h"
#include "gameplay/GoalInteractable.h"
#include "tests/gameplay/GoalWorld.h"
#include "tests/support/ImGuiCapture.h"
#include "tests/support/LogCapture.h"

using namespace R37;
using nlohmann::json;
using R37::Testing::CaptureImGuiText;
using R37::Testing::LogCapture;
using R37::Testing::ReadJson;
using R37::Testing::WriteJson;

namespace
{
// Builds a goal station from JSON text. The tests either pass the raw pointer to Place, which
// attaches it to an object, or wrap it in a unique_ptr themselves.
GoalInteractable* Station(const std::string& text)
{
    auto* station = new GoalInteractable();
    ReadJson(*station, text);
    return station;
}

// The sub goal names keep the case they were written in, and the published goal still reads
// "wood". The delivery test still matches them against the inventory's WOOD.
const char* const kTimber = R"({
    "Goal Key": "Timber",
    "Sub Goals": [{"Item Name": "wood", "Items Needed": 3}, {"Item Name": "STONE", "Items Needed": 2}],
    "On Not Complete": [{"Events": [{"Key": "Grumble"}]}],
    "On Complete": [{"Events": [{"Key": "Cheer"}]}]})";

class GoalTest : public R37::Testing::GoalWorld
{
};
}

TEST_F(GoalTest, DeliveryTakesTheItemsOnlyWhenEverySubGoalIsHeld)
{
    GoalInteractable* station = Station(kTimber);
    Object* elder = Place("Elder", {station});
    Frame(0.0f);

    Hold("WOOD", 3);
    Hold("STONE", 1);
    // With three wood but only one of the two stone, the delivery is refused. Nothing is taken,
    // the station stays interactable and only the On Not Complete combo starts.
    station->Interact();
    EXPECT_TRUE(station->onNotComplete.playing);
    EXPECT_FALSE(station->onComplete.playing);
    EXPECT_EQ(inventory->GetItemCount("WOOD"), 3);
    EXPECT_EQ(inventory->GetItemCount("STONE"), 1);
    EXPECT_TRUE(station->interactable);
    // The combo is marked playing at once, but its Grumble event reaches the recorder only when
    // this frame runs.
    Frame(0.0f);
    EXPECT_EQ(recorder->names, std::vector<std::string>{"Grumble"});

    // Hold sets an absolute count, so this raises stone from 1 to 2 rather than adding two.
    Hold("STONE", 2);
    recorder->Clear();
    station->Interact();
    EXPECT_EQ(inventory->GetItemCount("WOOD"), 0);
    EXPECT_EQ(inventory->GetItemCount("STONE"), 0);
    // The goal-key event is sent inside Interact itself, before any frame, with the station as its
    // sender. Cheer follows only after the next Frame.
    ASSERT_EQ(recorder->names, std::vector<std::string>{"Timber"});
    EXPECT_EQ(recorder->senders[0], static_cast<const void*>(station));
    EXPECT_TRUE(station->onComplete.playing);
    EXPECT_FALSE(station->interactable);
    EXPECT_TRUE(saves->HasEventOccurred("Timber")); // remembered for the next run
    Frame(0.0f);
    EXPECT_EQ(recorder->names, (std::vector<std::string>{"Timber", "Cheer"}));
    EXPECT_EQ(goals->currentGoal.target, nullptr); // not the main goal: nothing published
    (void)elder;
}

TEST_F(GoalTest, WhatCountsAsMet)
{
    struct Case
    {
        const char* subGoals;
        int berries;
        bool delivered;
    };
    // Each case is checked straight after Interact, before any frame, so only the goal-key event
    // that Interact sends itself can show up. A met goal makes the station non-interactable and
    // sends that one event.
    const Case cases[] = {
        {R"([])", 0, true},                                             // nothing asked
        {R"([{"Item Name": "Berry", "Items Needed": 0}])", 0, true},   // zero of a known item
        {R"([{"Item Name": "GOLD", "Items Needed": 0}])", 0, false},   // unknown items count -1
        {R"([{"Item Name": "BERRY", "Items Needed": 4}])", 3, false},
        {R"([{"Item Name": "BERRY", "Items Needed": 4}])", 5, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.subGoals);
        // Every case gets a fresh station on its own object, so an earlier delivery never disables
        // a later case's station.
        GoalInteractable* station = Station(std::string(R"({"Goal Key": "Basket", "Sub Goals": )") + c.subGoals + "}");
        Place("Station", {station});
        Frame(0.0f);
        // Hold sets the count outright, so each case starts with exactly its own berries. The last
        // case's 5 minus its 4 leaves the 1 checked after the loop.
        Hold("BERRY", c.berries);
        recorder->Clear();
        station->Interact();
        EXPECT_EQ(!station->interactable, c.delivered);
        EXPECT_EQ(recorder->names.size(), c.delivered ? 1u : 0u);
    }
    EXPECT_EQ(inventory->GetItemCount("BERRY"), 1); // the last delivery took its four
}

TEST_F(GoalTest, TheMainGoalIsPublishedEveryFrameAndLosesItsTargetWhenTheStationLeaves)
{
    // Inserting at index 1 puts "Main Goal": true just after kTimber's opening brace. This gives
    // {"Main Goal": true, "Goal Key": "Timber", ...} without repeating the rest of the text.
    GoalInteractable* main = Station(std::string(kTimber).insert(1, R"("Main Goal": true, )"));
    GoalInteractable* side = Station(R"({"Goal Key": "Side", "Sub Goals": [{"Item Name": "BERRY", "Items Needed": 1}]})");
    Object* elder = Place("Elder", {main});
    Object* other = Place("Other", {side});
    // One frame is enough for the main station to publish. The side station lacks "Main Goal" and
    // publishes nothing, so the target is the elder.
    Frame(0.0f);
    EXPECT_EQ(goals->currentGoal.target, elder);
    EXPECT_EQ(goals->currentGoal.key, "Timber");
    ASSERT_EQ(goals->currentGoal.subGoals.size(), 2u);
    EXPECT_EQ(goals->currentGoal.subGoals[0].itemName, "wood");
    EXPECT_EQ(goals->currentGoal.subGoals[1].itemsNeeded, 2);

    // Delivered, it goes on publishing, over anything set in between.
    Hold("WOOD", 3);
    Hold("STONE", 2);
    main->Interact();
    // The empty goal set here lasts only until the next Frame, where the delivered main station
    // publishes over it again.
    goals->SetGoal(Goal{});
    goals->SetGoal(goals->currentGoal); // itself: no change, no harm
    Frame(0.0f);
    EXPECT_EQ(goals->currentGoal.target, elder);

    // A station with another key leaving changes nothing; the owner leaving keeps key and items only.
    other->Destroy();
    Frame(0.0f);
    EXPECT_EQ(goals->currentGoal.target, elder);
    elder->Destroy();
    // The target is cleared during the frame that removes its owner, while key and sub goals stay
    // as they were.
    Frame(0.0f);
    EXPECT_EQ(goals->currentGoal.target, nullptr);
    EXPECT_EQ(goals->currentGoal.key, "Timber");
    EXPECT_EQ(goals->currentGoal.subGoals.size(), 2u);
}

TEST_F(GoalTest, AStationLeavingAfterTheGoalSystemIsGoneDoesNothing)
{
    Object* elder = Place("Elder", {Station(std::string(kTimber).insert(1, R"("Main Goal": true, )"))});
    Frame(0.0f);
    // Systems exit last-created first: the goals go before the scene deletes its objects.
    RemoveSystem(goals);
    // RemoveSystem has already deleted the system and erased it from the engine's and the
    // fixture's lists. Clearing the pointer keeps the rest of the test from touching it.
    goals = nullptr;
    Frame(0.0f); // a main goal with nowhere to publish
    // Destroying the main station's owner must not reach the deleted goal system. The check is
    // that the frame completes and the object is gone.
    elder->Destroy();
    Frame(0.0f);
    EXPECT_FALSE(IsLive("Elder"));
}

TEST_F(GoalTest, StationDataReadsWritesAndClones)
{
    // Warnings are captured so the refused negative count can be found in the log.
    LogCapture log(TraceWarning);
    std::unique_ptr<GoalInteractable> station(Station(R"({"Is Interactable": false, "Distance": 2.5, "Main Goal": true,
        "Goal Key": "Basket", "Sub Goals": [{"Item Name": "Berry", "Items Needed": 4}, {"Item Name": "WOOD",
        "Items Needed": -2}], "On Complete": [{"Events": [{"Key": "Cheer"}]}]})"));
    // The -2 is refused with a warning. The written 0 below shows the sub goal is still kept, with
    // its count left at 0.
    EXPECT_NE(log.Text().find("Failed to read in variable \"Items Needed\""), std::string::npos);
    ReadJson(*station, R"({"Sub Goals": [{"Item Name": "STONE"}]})"); // appended, never replaced

    const json written = WriteJson(*station);
    EXPECT_EQ(written["Is Interactable"], false);
    EXPECT_EQ(written["Main Goal"], true);
    EXPECT_EQ(written["Goal Key"], "Basket");
    EXPECT_EQ(written["Sub Goals"], json::parse(R"([{"Item Name": "Berry", "Items Needed": 4},
        {"Item Name": "WOOD", "Items Needed": 0}, {"Item Name": "STONE", "Items Needed": 0}])"));
    // Counts are written as unsigned JSON numbers.
    EXPECT_TRUE(written["Sub Goals"][0]["Items Needed"].is_number_unsigned());
    EXPECT_EQ(written["On Complete"].size(), 1u);

    // Clone copies all data but points both combos back at the copy and gives it a new id.
    std::unique_ptr<GoalInteractable> copy(static_cast<GoalInteractable*>(station->Clone()));
    EXPECT_EQ(WriteJson(*copy), written);
    EXPECT_EQ(copy->onComplete.comboOwner, copy.get());
    EXPECT_EQ(copy->onNotComplete.comboOwner, copy.get());
    EXPECT_NE(copy->id, station->id);

    // The editor view lists the station's fields but leaves out Main Goal.
    const std::string shown = CaptureImGuiText([&] { station->DrawImGui(); });
    for (const char* label : {"Is Interactable", "Distance", "Goal Key", "Item Name", "Needed"})
        EXPECT_NE(shown.find(label), std::string::npos) << label;
    EXPECT_EQ(shown.find("Main Goal"), std::string::npos);

    // A station made by default names no goal.
    GoalInteractable fresh;
    EXPECT_EQ(fresh.goal.key, "NULL");
    EXPECT_TRUE(fresh.interactable);
    EXPECT_FLOAT_EQ(fresh.distance, 1.0f);
}

namespace
{
class GoalGuideTest : public R37::Testing::GoalWorld
{
protected:
    // A target at the origin as the current goal, the player and a guide with a sprite.
    void Build(Vec2 playerAt, const std::string& guideJson)
    {
        // The station sits at the origin, so every expected arrow place below is measured from (0,
        // 0).
        target = Place("Elder", {Station(R"({"Main Goal": true, "Goal Key": "Basket",
            "Sub Goals": [{"Item Name": "BERRY", "Items Needed": 2}]})")});
        player = Place("Player", {}, playerAt);
        guide = new GoalGuide();
        ReadJson(*guide, guideJson);
        sprite = new Sprite();
        arrow = Place("GoalGuideArrow", {guide, sprite});
        arrowTransform = arrow->GetComponent<Transform>();
        // Two berries meet the goal's two, which the arrow needs in order to show.
        // HiddenWhileShort drops them to one to hide it.
        Hold("BERRY", 2);
        Frame(0.0f); // starts them; the goal is published during this frame
        Frame(0.0f);
    }

    // These are set anew by each Build. A table case destroys its objects before the next Build
    // replaces them.
    Object* target = nullptr;
    Object* player = nullptr;
    Object* arrow = nullptr;
    GoalGuide* guide = nullptr;
    Sprite* sprite = nullptr;
    Transform* arrowTransform = nullptr;
};
}

TEST_F(GoalGuideTest, ArrowStandsOnTheEllipseOrShortOfTheTarget)
{
    struct Case
    {
        const char* what;
        Vec2 player;
        const char* guide;
        Vec2 arrow;
        float rotation;
    };
    // Far off, the arrow stands at player + u·|(sx·ux, sy·uy)|, with u the unit vector from player
    // to target and (sx, sy) the ellipse scale. On the slant, u = (0.6, 0.8) and |(1.2, 0.8)| =
    // √2.08 ≈ 1.44222. The turn is minus u's angle in degrees: 90 for (0, −1), −180 for (−1, 0),
    // −53.13 for (0.6, 0.8).
    const Case cases[] = {
        {"on the target", {0, 0}, "{}", {0, 0}, 0.0f},
        {"far above, flat ellipse", {0, 5}, R"({"Ellipse Scale": [2, 1]})", {0, 4}, 90.0f},
        {"far right, flat ellipse", {10, 0}, R"({"Ellipse Scale": [2, 1]})", {8, 0}, -180.0f},
        {"far, on a slant", {-3, -4}, R"({"Ellipse Scale": [2, 1]})", {-3 + 0.6f * 1.44222f, -4 + 0.8f * 1.44222f}, -53.130102f},
        {"within reach", {2, 0}, R"({"Goal Prioritize Distance": 3, "Goal Render Distance": 0.5})", {0.5f, 0}, -180.0f},
        {"at the reach exactly", {0, -3}, R"({"Goal Prioritize Distance": 3, "Goal Render Distance": 1})", {0, -1}, -90.0f},
    };
    // Within the prioritize distance, the arrow stands the render distance from the target toward
    // the player. At (2, 0) with reach 3 that is (0.5, 0), where the ellipse rule with the default
    // scale 2 would give (0, 0). The reach-exactly case lands on (0, −1) under either rule.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Build(c.player, c.guide);
        EXPECT_TRUE(sprite->enabled);
        EXPECT_NEAR(arrowTransform->translation.x, c.arrow.x, 1e-4);
        EXPECT_NEAR(arrowTransform->translation.y, c.arrow.y, 1e-4);
        EXPECT_NEAR(arrowTransform->rotation, c.rotation, 1e-3);
        // Each case destroys its three objects and runs a frame, so the next Build places fresh
        // ones under the same names.
        for (Object* object : {target, player, arrow})
            object->Destroy();
        Frame(0.0f);
    }
}

TEST_F(GoalGuideTest, HiddenWhileShortAndStillWithoutATargetOrPlayer)
{
    // The player is straight above with a flat ellipse, so the arrow starts at (0, 4) as in the
    // table.
    Build({0, 5}, R"({"Ellipse Scale": [2, 1]})");
    ASSERT_TRUE(sprite->enabled);

    // One berry of the two needed hides the arrow; restoring two shows it again on the next frame.
    Hold("BERRY", 1);
    Frame(0.0f);
    EXPECT_FALSE(sprite->enabled);
    Hold("BERRY", 2);
    Frame(0.0f);
    EXPECT_TRUE(sprite->enabled);

    // Delivered, the goal stays published: the arrow goes on pointing while the items are held again.
    target->GetComponent<GoalInteractable>()->Interact();
    Hold("BERRY", 2);
    player->GetComponent<Transform>()->translation = Vec2{5, 0};
    Frame(0.0f);
    // With scale 2 and the player at (5, 0), the arrow stands two units toward the target, at x =
    // 3.
    EXPECT_NEAR(arrowTransform->translation.x, 3.0f, 1e-4);

    // The station gone: the arrow keeps its place, turn and visibility.
    target->Destroy();
    Frame(0.0f);
    player->GetComponent<Transform>()->translation = Vec2{0, 9};
    Hold("BERRY", 0);
    // With the target cleared, neither moving the player to (0, 9) nor emptying the berries moves,
    // turns or hides the arrow.
    Frame(0.0f);
    EXPECT_NEAR(arrowTransform->translation.x, 3.0f, 1e-4);
    EXPECT_NEAR(arrowTransform->rotation, -180.0f, 1e-3);
    EXPECT_TRUE(sprite->enabled);

    // No player in the guide's scene: nothing moves either.
    player->Destroy();
    Frame(0.0f);
    EXPECT_NEAR(arrowTransform->translation.x, 3.0f, 1e-4);
}

TEST_F(GoalGuideTest, DataReadsWritesAndClones)
{
    GoalGuide guide;
    // The defaults are an ellipse scale of (2, 2) and both distances at 1.
    EXPECT_EQ(WriteJson(guide), json::parse(R"({"Ellipse Scale": [2.0, 2.0], "Goal Prioritize Distance": 1.0,
        "Goal Render Distance": 1.0})"));
    // A JSON object for the scale sets only the fields it names, so y becomes 0.5 while x keeps
    // its 2. The clone carries the read values.
    ReadJson(guide, R"({"Ellipse Scale": {"y": 0.5}, "Goal Prioritize Distance": 3, "Goal Render Distance": 1.5})");
    std::unique_ptr<BaseComponent> copy(guide.Clone());
    EXPECT_EQ(WriteJson(*copy), json::parse(R"({"Ellipse Scale": [2.0, 0.5], "Goal Prioritize Distance": 3.0,
        "Goal Render Distance": 1.5})"));
}
