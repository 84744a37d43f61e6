// Crafting stations: paying for a recipe and getting the product, the order of what is announced,
// uses that fail without costing anything, the cooldown, JSON and clones, bad data.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Object.h"
#include "gameplay/CraftingInteractable.h"
#include "tests/gameplay/ResourceTesting.h"
#include "tests/support/LogCapture.h"

using namespace R37;
using R37::Testing::LogCapture;
using R37::Testing::ReadJson;
using R37::Testing::WriteJson;
using Strings = std::vector<std::string>;

namespace
{
// The recipe names its items in mixed case, while the tests count them in upper case, so names
// match regardless of case. It needs 3 wood and 2 stone, gives 1 hammer, rests for 2 seconds and
// fires a Sparks event.
const char* kHammer = R"({"Key": "CraftHammer", "Sub Recipes": [
    {"Item Name": "wood", "Items Needed": 3}, {"Item Name": "Stone", "Items Needed": 2}],
    "Crafted Item Name": "hammer", "Crafted Item Amount": 1, "Cooldown Duration": 2,
    "On Craft Effects": [{"Events": [{"Key": "Sparks"}]}]})";

class CraftingInteractableTest : public Testing::ResourceWorld
{
protected:
    // The station is read, placed in the scene and run for one Frame, so it has started before any
    // test uses it.
    CraftingInteractable* Station(const std::string& json)
    {
        auto* station = new CraftingInteractable();
        ReadJson(*station, json);
        Place("Workbench", {station});
        Frame(0.0f);
        return station;
    }

    // The log is cleared after the items are added, so it holds only what the next Interact
    // announces.
    void Hold(int wood, int stone)
    {
        inventory->AddItem("WOOD", wood);
        inventory->AddItem("STONE", stone);
        log->entries.clear();
        log->senders.clear();
    }
};
}

// With 5 wood and 2 stone, the craft takes 3 and 2, which leaves 2 wood and 0 stone. The pickup is
// announced before the recipe's key, the key has one sender (the station), and the station stays
// unusable until its cooldown is over.
TEST_F(CraftingInteractableTest, ACraftPaysTheRecipeGivesTheProductAndAnnouncesItsKey)
{
    CraftingInteractable* station = Station(kHammer);
    Hold(5, 2);
    station->Interact();
    EXPECT_EQ(Count("WOOD"), 2);
    EXPECT_EQ(Count("STONE"), 0);
    EXPECT_EQ(Count("HAMMER"), 1);
    EXPECT_EQ(log->entries, (Strings{"HAMMER +1", "CraftHammer"}));
    ASSERT_EQ(log->senders.size(), 1u);
    EXPECT_EQ(log->senders[0], static_cast<const void*>(station));
    EXPECT_FALSE(station->interactable);

    // The craft effects fire on the next update; the save remembers the key.
    Frame(0.0f);
    // The craft effects are not run by Interact itself; they show up only after the following
    // Frame.
    EXPECT_EQ(log->entries.back(), "Sparks");
    EXPECT_TRUE(saves->HasEventOccurred("CraftHammer"));
}

// Every check happens before anything is paid. When the stone runs short, the wood that was
// available is not taken either.
TEST_F(CraftingInteractableTest, AUseThatFallsShortCostsAndAnnouncesNothing)
{
    struct Case
    {
        const char* what;
        int wood, stone;
        const char* recipe;
    };
    const Case cases[] = {
        {"first ingredient short", 2, 5, kHammer},
        {"last ingredient short", 5, 1, kHammer},
        {"none held", 0, 0, kHammer},
        {"unknown ingredient", 5, 5,
         R"({"Key": "K", "Sub Recipes": [{"Item Name": "WOOD", "Items Needed": 1}, {"Item Name": "Gold", "Items Needed": 1}],
             "Crafted Item Name": "HAMMER", "Crafted Item Amount": 1})"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Adding the negative of the current count brings the held amount to zero.
        inventory->AddItem("WOOD", -Count("WOOD"));
        inventory->AddItem("STONE", -Count("STONE"));
        CraftingInteractable* station = Station(c.recipe);
        Hold(c.wood, c.stone);
        station->Interact();
        // The Frame after the use shows that a failed use starts no cooldown and queues no
        // effects.
        Frame(0.0f);
        EXPECT_EQ(Count("WOOD"), c.wood);
        EXPECT_EQ(Count("STONE"), c.stone);
        EXPECT_EQ(Count("HAMMER"), 0);
        EXPECT_EQ(log->entries, (Strings{}));
        EXPECT_TRUE(station->interactable);
    }
}

// One wood of the three is already paid, so 2 are taken. A part that needs 0 is satisfied even for
// an item nobody holds. An amount of 0 gives no pickup, but the key is still announced.
TEST_F(CraftingInteractableTest, PaidPartsZeroCountsAndAnEmptyRecipe)
{
    // Needed 3 with 1 already paid takes 2; needed 0 takes nothing and needs nothing, even unknown.
    CraftingInteractable* station = Station(R"({"Key": "Done", "Sub Recipes": [
        {"Item Name": "WOOD", "Items Needed": 3}, {"Item Name": "Gold", "Items Needed": 0}],
        "Crafted Item Name": "HAMMER", "Crafted Item Amount": 0})");
    station->subRecipes[0].completed = 1;
    Hold(2, 0);
    station->Interact();
    EXPECT_EQ(Count("WOOD"), 0);
    EXPECT_EQ(Count("HAMMER"), 0);
    EXPECT_EQ(log->entries, (Strings{"Done"})) << "amount 0: no pickup, the key all the same";

    // No sub recipes: every use crafts.
    CraftingInteractable* free = Station(R"({"Key": "Free", "Crafted Item Name": "Berry", "Crafted Item Amount": 2})");
    free->Interact();
    Frame(0.0f);
    free->Interact();
    EXPECT_EQ(Count("BERRY"), 4);
}

// Parts that name the same item are checked against their combined remaining need. In the twice
// recipe that is 3 + 3 = 6, or 1 + 3 = 4 once 2 are paid. A part paid beyond its need counts as 0
// and does not lower the other part's share: with 9 of 3 paid, 3 wood are still needed.
TEST_F(CraftingInteractableTest, AnItemNamedTwiceIsCheckedAgainstItsSumAndAnOverpaidPartHandsNothingOut)
{
    const char* twice = R"({"Key": "K", "Sub Recipes": [{"Item Name": "wood", "Items Needed": 3},
        {"Item Name": "WOOD", "Items Needed": 3}, {"Item Name": "Stone", "Items Needed": 1}],
        "Crafted Item Name": "HAMMER", "Crafted Item Amount": 1})";
    const char* single = R"({"Key": "K", "Sub Recipes": [{"Item Name": "Wood", "Items Needed": 2},
        {"Item Name": "Stone", "Items Needed": 1}], "Crafted Item Name": "HAMMER", "Crafted Item Amount": 1})";
    struct Case
    {
        const char* what;
        const char* recipe;
        std::vector<int32_t> completed; // per sub recipe
        int wood;
        bool crafted;
        int woodAfter;
    };
    const Case cases[] = {
        {"enough for one naming, not the sum", twice, {0, 0, 0}, 3, false, 3},
        {"one short of the sum", twice, {0, 0, 0}, 5, false, 5},
        {"exactly the sum", twice, {0, 0, 0}, 6, true, 0},
        {"the sum of what is still needed", twice, {2, 0, 0}, 4, true, 0},
        {"a part paid beyond its need asks for nothing", single, {5, 0}, 1, true, 1},
        {"and adds nothing to the other naming's sum", twice, {9, 0, 0}, 3, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        inventory->AddItem("WOOD", -Count("WOOD"));
        inventory->AddItem("STONE", -Count("STONE"));
        inventory->AddItem("HAMMER", -Count("HAMMER"));
        CraftingInteractable* station = Station(c.recipe);
        // The paid counts are set after Station's first Frame, so the start-up update cannot
        // overwrite them.
        for (size_t i = 0; i < c.completed.size(); ++i)
            station->subRecipes[i].completed = c.completed[i];
        Hold(c.wood, 1);
        station->Interact();
        EXPECT_EQ(Count("WOOD"), c.woodAfter);
        EXPECT_EQ(Count("HAMMER"), c.crafted ? 1 : 0);
        EXPECT_EQ(Count("STONE"), c.crafted ? 0 : 1);
    }
}

// The cooldown is 2 seconds. After 1.5 + 0.5 seconds the timer reaches zero, but the station
// becomes usable only on the following update. A station read as not usable turns usable at its
// first update.
TEST_F(CraftingInteractableTest, TheStationRestsForItsCooldownAndComesBackOneUpdateAfterIt)
{
    CraftingInteractable* station = Station(kHammer);
    Hold(9, 9);
    station->Interact();
    station->Interact();
    EXPECT_EQ(Count("HAMMER"), 1);

    Frame(1.5f);
    station->Interact();
    EXPECT_EQ(Count("HAMMER"), 1);
    EXPECT_FALSE(station->interactable);
    Frame(0.5f); // the timer reaches 0 here
    EXPECT_FALSE(station->interactable);
    Frame(0.0f);
    EXPECT_TRUE(station->interactable);
    station->Interact();
    EXPECT_EQ(Count("HAMMER"), 2);

    // A station placed out of use is usable after its first update.
    CraftingInteractable* sleeper = Station(R"({"Is Interactable": false})");
    EXPECT_TRUE(sleeper->interactable);
}

// A second read adds sub recipes instead of replacing them. A part with no "Items Needed" key gets
// 0.
TEST_F(CraftingInteractableTest, ReadAppendsWriteKeepsTheKeysAndCloneCopiesRunTimeState)
{
    CraftingInteractable station;
    ReadJson(station, kHammer);
    ReadJson(station, R"({"Sub Recipes": [{"Item Name": "BERRY"}]})");
    ASSERT_EQ(station.subRecipes.size(), 3u);
    EXPECT_EQ(station.subRecipes[2].itemName, "BERRY");
    EXPECT_EQ(station.subRecipes[2].itemsNeeded, 0);

    const nlohmann::json written = WriteJson(station);
    EXPECT_EQ(written["Key"], "CraftHammer");
    // Names are written back as they were read, not in upper case, and the needed count is written
    // as an unsigned number.
    EXPECT_EQ(written["Sub Recipes"][1], (nlohmann::json{{"Item Name", "Stone"}, {"Items Needed", 2}}));
    EXPECT_TRUE(written["Sub Recipes"][1]["Items Needed"].is_number_unsigned());
    EXPECT_EQ(written["Crafted Item Name"], "hammer");
    EXPECT_EQ(written["Crafted Item Amount"], 1);
    EXPECT_EQ(written["Cooldown Duration"], 2.0);
    EXPECT_EQ(written["On Craft Effects"][0]["Events"][0]["Key"], "Sparks");

    station.subRecipes[0].completed = 2;
    station.cooldownTimer = 0.75f;
    // Clone returns a raw pointer, so the unique_ptr takes ownership of it. The clone keeps the
    // paid counts and the cooldown timer, and its effect combo points to the clone instead of the
    // original.
    std::unique_ptr<CraftingInteractable> clone(static_cast<CraftingInteractable*>(station.Clone()));
    EXPECT_EQ(WriteJson(*clone), written);
    EXPECT_EQ(clone->subRecipes[0].completed, 2);
    EXPECT_FLOAT_EQ(clone->cooldownTimer, 0.75f);
    EXPECT_EQ(clone->onCraftEffects.comboOwner, clone.get());
}

TEST_F(CraftingInteractableTest, BadRecipesAreLoggedAndNeverHandItemsOut)
{
    LogCapture capture(TraceWarning);
    // A negative "Items Needed" and a string amount each fail to read and log a warning. The
    // needed count then stays at 0.
    CraftingInteractable* station = Station(R"({"Key": "K", "Sub Recipes": [{"Item Name": "WOOD", "Items Needed": -4}],
        "Crafted Item Name": "HAMMER", "Crafted Item Amount": "one"})");
    const std::string text = capture.Text();
    EXPECT_NE(text.find("[Stream] Failed to read in variable \"Items Needed\"."), std::string::npos);
    EXPECT_NE(text.find("[Stream] Failed to read in variable \"Crafted Item Amount\"."), std::string::npos);
    ASSERT_EQ(station->subRecipes.size(), 1u);
    EXPECT_EQ(station->subRecipes[0].itemsNeeded, 0);
    station->Interact();
    EXPECT_EQ(Count("WOOD"), 0);

    LogCapture second(TraceWarning);
    CraftingInteractable other;
    // When "Sub Recipes" is an object instead of an array, a warning naming the key is logged and
    // the list stays empty.
    ReadJson(other, R"({"Sub Recipes": {"Item Name": "WOOD", "Items Needed": 1}})");
    EXPECT_TRUE(other.subRecipes.empty());
    EXPECT_NE(second.Text().find("\"Sub Recipes\""), std::string::npos);
}
