// The inventory: declaring item types, adding under any letter case, the pickup announcements, record
// look-ups, and counts at the ends of the 32-bit range.
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/EngineCore.h"
#include "engine/EventSystem.h"
#include "gameplay/ResourceInventorySystem.h"
#include "tests/gameplay/InventoryTesting.h"
#include "tests/support/ImGuiCapture.h"
#include "tests/support/LogCapture.h"

using namespace R37;
using R37::Testing::CaptureImGuiText;
using R37::Testing::LogCapture;
using R37::Testing::PickupRecorder;
using R37::Testing::ReadBlock;
using Pickups = std::vector<std::pair<std::string, int>>;

namespace
{
class ResourceInventoryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EngineCore& engine = EngineCore::GetInstance();
        engine.AddSystem<EventSystem>();
        inventory = engine.AddSystem<ResourceInventorySystem>();
        ReadBlock(*inventory, R"({"Item Types": [
            {"Name": "Wood", "Sprite": "Items/WoodLog"},
            {"Name": "stone-2", "Sprite": "Items/Stone"}]})");
        recorder = std::make_unique<PickupRecorder>();
    }
    void TearDown() override
    {
        recorder.reset();
        EngineCore::GetInstance().Exit();
    }

    ResourceInventorySystem* inventory = nullptr;
    std::unique_ptr<PickupRecorder> recorder;
};
}

TEST_F(ResourceInventoryTest, ReadDeclaresTypesInOrderUpperCasedAndAppends)
{
    ASSERT_EQ(inventory->items.size(), 2u);
    EXPECT_EQ(inventory->items[0].name, "WOOD");
    EXPECT_EQ(inventory->items[0].spriteName, "Items/WoodLog"); // case kept
    EXPECT_EQ(inventory->items[0].count, 0);
    EXPECT_EQ(inventory->items[1].name, "STONE-2");

    // A second block appends, duplicates included; a malformed element is still declared.
    LogCapture log(TraceWarning);
    ReadBlock(*inventory, R"({"Item Types": [{"Name": "wood"}, {"Name": 7, "Sprite": "Odd"}]})");
    ASSERT_EQ(inventory->items.size(), 4u);
    EXPECT_EQ(inventory->items[2].name, "WOOD");
    EXPECT_EQ(inventory->items[2].spriteName, "");
    EXPECT_EQ(inventory->items[3].name, "");
    EXPECT_EQ(inventory->items[3].spriteName, "Odd");
    EXPECT_NE(log.Text().find("[Stream] Failed to read in variable \"Name\""), std::string::npos);

    // Only the first of two same-named items ever changes or is found.
    inventory->AddItem("Wood", 4);
    EXPECT_EQ(inventory->items[0].count, 4);
    EXPECT_EQ(inventory->items[2].count, 0);
    EXPECT_EQ(inventory->GetItemCount("WOOD"), 4);
}

TEST_F(ResourceInventoryTest, AddingUnderAnyCaseCountsTheUpperCaseItemAndAnnouncesGains)
{
    inventory->AddItem("wood", 3);
    EXPECT_EQ(inventory->GetItemCount("Wood"), 3);
    EXPECT_EQ(recorder->pickups, (Pickups{{"WOOD", 3}}));
    EXPECT_EQ(recorder->senders, (std::vector<const void*>{inventory}));

    // Exact look-up: only the stored upper-case name finds the record.
    EXPECT_EQ(inventory->GetItem("WOOD").count, 3);
    EXPECT_EQ(inventory->GetItem("WOOD").spriteName, "Items/WoodLog");
    LogCapture log(TraceWarning);
    InventoryItem missing = inventory->GetItem("Wood");
    EXPECT_EQ(missing.name, "");
    EXPECT_EQ(missing.count, 0);
    EXPECT_EQ(missing.spriteName, "");
    EXPECT_EQ(log.Text(), "Couldn't Find Item From Name: Wood, In ResourceInventorySystem. \n");
}

TEST_F(ResourceInventoryTest, LossesZeroAndUnknownNamesAnnounceNothing)
{
    struct Case
    {
        const char* name;
        int amount;
        int woodAfter;
        int stoneAfter;
    };
    const Case cases[] = {
        {"WOOD", -2, -2, 0},  // a loss may go below 0
        {"Wood", 0, -2, 0},   // nothing at all
        {"Plank", 5, -2, 0},  // no such item
        {"", 5, -2, 0},
        {"Stone-2", -1, -2, -1},
    };
    for (const Case& c : cases)
    {
        inventory->AddItem(c.name, c.amount);
        EXPECT_EQ(inventory->GetItemCount("wood"), c.woodAfter) << c.name << " " << c.amount;
        EXPECT_EQ(inventory->GetItemCount("STONE-2"), c.stoneAfter) << c.name << " " << c.amount;
    }
    EXPECT_TRUE(recorder->pickups.empty());
    EXPECT_EQ(inventory->GetItemCount("Plank"), -1);
}

TEST_F(ResourceInventoryTest, CountsSaturateAtTheEndsOfTheThirtyTwoBitRange)
{
    struct Case
    {
        int start;
        int amount;
        int expected;
    };
    const Case cases[] = {
        {INT_MAX - 5, 3, INT_MAX - 2},
        {INT_MAX - 5, 10, INT_MAX},        // a full stack stays full instead of wrapping to a debt
        {INT_MAX, INT_MAX, INT_MAX},
        {-INT_MAX + 1, -5, -INT_MAX},      // the lowest count is -INT_MAX, so minus it is a count
        {0, INT_MIN, -INT_MAX},
        {-INT_MAX, INT_MAX, 0},            // emptying by adding minus the count always reaches 0
    };
    for (const Case& c : cases)
    {
        inventory->items[0].count = c.start;
        inventory->AddItem("WOOD", c.amount);
        EXPECT_EQ(inventory->items[0].count, c.expected) << c.start << " + " << c.amount;
    }
    // The announcement carries the amount asked for.
    EXPECT_EQ(recorder->pickups, (Pickups{{"WOOD", 3}, {"WOOD", 10}, {"WOOD", INT_MAX}, {"WOOD", INT_MAX}}));
}

namespace
{
// Adds one stone for every wood gained, from inside the announcement.
class Crafter : public EventListener
{
public:
    explicit Crafter(ResourceInventorySystem* inventory_) : inventory(inventory_)
    {
        AddListener(nullptr, &Crafter::OnPickup);
    }
    void OnPickup(ItemPickupEvent* pickup)
    {
        order.push_back("in " + pickup->itemName);
        if (pickup->itemName == "WOOD")
            inventory->AddItem("stone-2", 1);
        order.push_back("out " + pickup->itemName);
    }
    ResourceInventorySystem* inventory;
    std::vector<std::string> order;
};
}

TEST_F(ResourceInventoryTest, AGainMadeWhileHandlingAPickupArrivesBeforeTheOuterAddReturns)
{
    Crafter crafter(inventory);
    inventory->AddItem("wood", 2);
    EXPECT_EQ(crafter.order, (std::vector<std::string>{"in WOOD", "in STONE-2", "out STONE-2", "out WOOD"}));
    EXPECT_EQ(inventory->GetItemCount("WOOD"), 2);
    EXPECT_EQ(inventory->GetItemCount("STONE-2"), 1);
}

TEST_F(ResourceInventoryTest, InspectorListsItemsAndExitEmptiesTheList)
{
    inventory->AddItem("wood", 12);
    std::string text = CaptureImGuiText([&] { inventory->DrawImGui(); });
    EXPECT_NE(text.find(" 1. WOOD: 12"), std::string::npos) << text;
    EXPECT_NE(text.find(" 2. STONE-2: 0"), std::string::npos) << text;

    inventory->Exit();
    EXPECT_TRUE(inventory->items.empty());
}
