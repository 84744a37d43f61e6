// The inventory panel over a running scene: slots handed out in start order then pickup order and
// never given back, counts read every frame, and the slide opened and closed by "INVENTORY" and shut
// by "Pause".
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/GenericEvent.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/graphics/UIText.h"
#include "gameplay/ItemPickupEvent.h"
#include "tests/ui/HudWorld.h"
#include "ui/ResourceInventoryUI.h"
#include "ui/ResourceInventoryUISlot.h"

using namespace R37;

namespace
{
// HudWorld supplies the inventory, the event system, the event counter, the Step length, PressTab
// and Frames used below.
class ResourceInventoryUITest : public R37::Testing::HudWorld
{
protected:
    // The panel with its eight slots, started by one frame.
    ResourceInventoryUI* MakePanel(float startY = 450.0f)
    {
        // Each slot gets the slot component and the sprite and text children named as the slot
        // looks for them, joined by commas into one JSON array.
        std::string slots;
        for (int number = 1; number <= 8; ++number)
            slots += std::string(number > 1 ? "," : "") + R"({"Object Name": "ItemSlot)" + std::to_string(number) +
                     R"(", "Components": [{"Component Name": "Transform"}, {"Component Name": "ResourceInventoryUISlot"}],
                 "Child Objects": [
                   {"Object Name": "ResourceInventoryUISprite", "Components": [{"Component Name": "Transform"},
                                                                              {"Component Name": "UISprite"}]},
                   {"Object Name": "ResourceInventoryUIText", "Components": [{"Component Name": "Transform"},
                                                                            {"Component Name": "UIText"}]}]})";
        // The panel starts at x 30 and y startY. Its open and close combos send "Opened" and
        // "Closed" for the counter.
        panel = Build(R"({"Object Name": "InventoryPanel", "Components": [
            {"Component Name": "Transform", "Translation": [30, )" + std::to_string(startY) + R"(]},
            {"Component Name": "ResourceInventoryUI",
             "On Open": [{"Events": [{"Key": "Opened"}]}], "On Close": [{"Events": [{"Key": "Closed"}]}]}],
          "Child Objects": [)" + slots + "]}");
        // A zero-length frame starts the panel and its slots without moving anything.
        Frame(0.0f);
        return panel->GetComponent<ResourceInventoryUI>();
    }

    Object* Slot(int number) const { return panel->GetChild("ItemSlot" + std::to_string(number)); }
    std::string SlotItem(int number) const { return Slot(number)->GetComponent<ResourceInventoryUISlot>()->itemName; }
    std::string SlotText(int number) const
    {
        return Slot(number)->GetChild("ResourceInventoryUIText")->GetComponent<UIText>()->text;
    }
    float PanelY() const { return panel->GetComponent<Transform>()->translation.y; }

    Object* panel = nullptr;
};
}

TEST_F(ResourceInventoryUITest, SlotsGoToOwnedTypesInOrderThenToPickupsAndAreNeverGivenBack)
{
    // HAMMER is declared second with none owned; the pickup below gives it a count before the
    // panel starts, so it takes slot 2 although it was picked up last.
    inventory->items.insert(inventory->items.begin() + 1, InventoryItem{"HAMMER", 0, "ItemHammer.png"});
    inventory->AddItem("BERRY", 2);
    inventory->AddItem("WOOD", 5);
    inventory->AddItem("HAMMER", 1); // owned at the start: declaration order counts, not pickup order
    ResourceInventoryUI* ui = MakePanel();

    struct Expected
    {
        int slot;
        std::string item; // "" for a slot that stays disabled
    };
    // Unassigned entries of slotItems hold "empty", and their slot objects stay disabled.
    auto Check = [&](const std::vector<Expected>& expected, const std::string& when) {
        for (const Expected& e : expected)
        {
            EXPECT_EQ(Slot(e.slot)->enabled, !e.item.empty()) << when << ", slot " << e.slot;
            EXPECT_EQ(ui->slotItems[static_cast<size_t>(e.slot - 1)], e.item.empty() ? "empty" : e.item)
                << when << ", slot " << e.slot;
            if (!e.item.empty())
            {
                EXPECT_EQ(SlotItem(e.slot), e.item) << when;
            }
        }
    };
    Check({{1, "WOOD"}, {2, "HAMMER"}, {3, "BERRY"}, {4, ""}, {8, ""}}, "at the start");
    // Counts are shown from the first frame after the start, not by the start itself.
    Frame(Step);
    EXPECT_EQ(SlotText(1), "5");
    EXPECT_EQ(SlotText(3), "2");

    // The name is given in lower case and is expected back as "STONE". Slot 4's text then reads 4
    // + 1 = 5.
    inventory->AddItem("Stone", 4); // held none at the start: the next free slot
    inventory->AddItem("Stone", 1); // already slotted
    ItemPickupEvent stranger("GOLD", 3); // never declared: ignored
    events->Send(&stranger);
    // Slot 5 staying empty shows that neither the repeat Stone nor GOLD took a slot.
    Check({{4, "STONE"}, {5, ""}}, "after pickups");
    Frame(Step);
    EXPECT_EQ(SlotText(4), "5");

    // WOOD drops to 0, yet it keeps slot 1 and its text shows the zero.
    inventory->AddItem("WOOD", -5); // spending never frees a slot
    Frame(Step);
    Check({{1, "WOOD"}}, "after spending");
    EXPECT_EQ(SlotText(1), "0");
    EXPECT_EQ(ui->knownItems.count("GOLD"), 0u);
}

TEST_F(ResourceInventoryUITest, OnlyTheFirstEightTypesAreShown)
{
    // With these seven, more types are owned than there are slots.
    for (const char* name : {"A", "B", "C", "D", "E", "F", "G"})
        inventory->items.push_back(InventoryItem{name, 1, ""});
    inventory->items[1].count = 2; // STONE: ten owned types in all, BERRY not among them
    inventory->items[0].count = 1;
    MakePanel();
    const char* expected[] = {"WOOD", "STONE", "A", "B", "C", "D", "E", "F"};
    for (int number = 1; number <= 8; ++number)
        EXPECT_EQ(SlotItem(number), expected[number - 1]) << "slot " << number;
    // H is added with no count, and Berry is picked up only after the panel has handed out all
    // eight slots.
    inventory->items.push_back(InventoryItem{"H", 0, ""});
    inventory->AddItem("Berry", 1); // known, not slotted: there is no room
    EXPECT_EQ(SlotItem(8), "F");
}

TEST_F(ResourceInventoryUITest, InventoryTogglesTheSlideAndPauseShutsIt)
{
    ResourceInventoryUI* ui = MakePanel(100.0f);
    Frame(Step);
    // Moving from 100 toward the closed y of 450, the first frame covers the gap of 350 times
    // 10·Step.
    EXPECT_NEAR(PanelY(), 100.0f + 350.0f * 10.0f * Step, 1e-3f) << "slides toward closed from the first frame";

    PressTab();
    EXPECT_TRUE(ui->isOpen);
    EXPECT_FLOAT_EQ(ui->targetY, -200.0f);
    // 120 frames are more than enough for the slide to reach its target.
    Frames(120);
    EXPECT_FLOAT_EQ(PanelY(), -200.0f) << "snaps once within half a unit";
    EXPECT_FLOAT_EQ(panel->GetComponent<Transform>()->translation.x, 30.0f);
    EXPECT_EQ((*counter)["Opened"], 1);

    PressTab();
    EXPECT_FALSE(ui->isOpen);
    EXPECT_EQ((*counter)["Closed"], 1);
    PressTab();
    EXPECT_TRUE(ui->isOpen);

    // "Pause" closes the panel, and the target goes back to the closed y of 450.
    Send("Pause");
    EXPECT_FALSE(ui->isOpen);
    EXPECT_FLOAT_EQ(ui->targetY, 450.0f);
    PressTab(); // refused while paused
    EXPECT_FALSE(ui->isOpen);
    Send("Unpause");
    Frames(120);
    EXPECT_FALSE(ui->isOpen) << "unpausing does not reopen it";
    EXPECT_FLOAT_EQ(PanelY(), 450.0f);
    // The second close came from "Pause", and it still played the close combo.
    EXPECT_EQ((*counter)["Opened"], 2);
    EXPECT_EQ((*counter)["Closed"], 2);
    PressTab();
    EXPECT_TRUE(ui->isOpen);
}
