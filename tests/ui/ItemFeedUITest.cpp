// The pickup feed over a running scene: a row per pickup built from the row archetype, older rows
// pushed up a place or out, rows leaving after their lifetime and destroyed once out, and the burst of
// icons sized by the amount and carried with the player.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Transform.h"
#include "engine/graphics/ParticleEmitter.h"
#include "engine/graphics/UIText.h"
#include "gameplay/ItemPickupEvent.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/HudWorld.h"
#include "ui/ItemFeedUI.h"
#include "ui/ItemFeedUIBar.h"

using namespace R37;

namespace
{
// Rows start 100 to the right of the feed and ease to (-75, 0).
const char* const kRowArchetype = R"({
  "Object Name": "ItemFeedUIBar",
  "Components": [{"Component Name": "Transform", "Translation": [100, 0]}, {"Component Name": "ItemFeedUIBar"}],
  "Child Objects": [
    {"Object Name": "ItemFeedUIText", "Components": [{"Component Name": "Transform"}, {"Component Name": "UIText"}]},
    {"Object Name": "ItemFeedUITextTotal", "Components": [{"Component Name": "Transform"}, {"Component Name": "UIText"}]},
    {"Object Name": "ItemFeedUIBarSprite", "Components": [{"Component Name": "Transform"}, {"Component Name": "UISprite"}]}
  ]
})";

class ItemFeedUITest : public R37::Testing::HudWorld
{
protected:
    void SetUp() override
    {
        HudWorld::SetUp();
        WriteArchetype("UI/ItemFeed/ItemFeedUIBar", kRowArchetype);
        feed = Build(R"({"Object Name": "ItemFeed", "Components": [
            {"Component Name": "Transform"},
            {"Component Name": "ParticleEmitter", "Particle Max Count": 64, "Looping": false, "Running": false,
             "Life Time": [5, 5]},
            {"Component Name": "ItemFeedUI"}]})");
        Frame(0.0f);
        emitter = feed->GetComponent<ParticleEmitter>();
    }

    std::vector<ItemFeedUIBar*> Rows() const
    {
        std::vector<ItemFeedUIBar*> rows;
        for (Object* child : feed->children)
            rows.push_back(child->GetComponent<ItemFeedUIBar>());
        return rows;
    }
    static std::string TextOf(ItemFeedUIBar* row, const std::string& childName)
    {
        return row->GetOwner()->GetChild(childName)->GetComponent<UIText>()->text;
    }
    static Vec2 PlaceOf(ItemFeedUIBar* row) { return row->GetOwner()->GetComponent<Transform>()->translation; }

    Object* feed = nullptr;
    ParticleEmitter* emitter = nullptr;
};
}

TEST_F(ItemFeedUITest, FourQuickPickupsShowTheNewestThreeStackedUpward)
{
    const int amounts[] = {1, 2, 3, 4};
    for (int amount : amounts)
    {
        inventory->AddItem("Wood", amount);
        Frame(Step);
    }
    const std::vector<ItemFeedUIBar*> rows = Rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_FALSE(rows[0]->isShown);
    EXPECT_FLOAT_EQ(rows[0]->target.x, 125.0f) << "pushed out to the right";
    struct Expected
    {
        size_t row;
        float targetY;
        const char* amount;
        const char* total;
    } shown[] = {{1, 100, "x2", "3"}, {2, 50, "x3", "6"}, {3, 0, "x4", "10"}};
    for (const Expected& e : shown)
    {
        EXPECT_TRUE(rows[e.row]->isShown) << "row " << e.row;
        EXPECT_EQ(rows[e.row]->target.x, -75.0f) << "row " << e.row;
        EXPECT_EQ(rows[e.row]->target.y, e.targetY) << "row " << e.row;
        EXPECT_EQ(TextOf(rows[e.row], "ItemFeedUIText"), e.amount);
        EXPECT_EQ(TextOf(rows[e.row], "ItemFeedUITextTotal"), e.total) << "the total after the pickup";
        EXPECT_EQ(rows[e.row]->GetOwner()->parent, feed);
    }
    // One more: the pushed-out row goes 200 further, the oldest shown one leaves.
    inventory->AddItem("Stone", 1);
    EXPECT_FLOAT_EQ(rows[0]->target.x, 325.0f);
    EXPECT_FLOAT_EQ(rows[1]->target.x, 125.0f);
    EXPECT_FALSE(rows[1]->isShown);
}

TEST_F(ItemFeedUITest, RowsSlideInLeaveAfterTheirLifetimeAndAreDestroyedOnceOut)
{
    inventory->AddItem("Berry", 2);
    inventory->AddItem("Berry", 1);
    Frames(60);
    std::vector<ItemFeedUIBar*> rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NEAR(PlaceOf(rows[1]).x, -75.0f, 0.1f) << "a sixth of the way a frame for a second";
    EXPECT_NEAR(PlaceOf(rows[0]).y, 50.0f, 0.1f);

    // Just before their time is up the oldest is pushed out; its expiry then adds nothing more, while
    // the other one, still shown, leaves by itself.
    Frames(4 * 60 - 3);
    inventory->AddItem("Berry", 1);
    inventory->AddItem("Berry", 1);
    EXPECT_FLOAT_EQ(rows[0]->target.x, 125.0f);
    EXPECT_TRUE(rows[1]->isShown);
    Frames(6);
    EXPECT_FLOAT_EQ(rows[0]->target.x, 125.0f);
    EXPECT_FALSE(rows[1]->isShown);
    EXPECT_FLOAT_EQ(rows[1]->target.x, 125.0f);
    Frames(60);
    ASSERT_EQ(feed->children.size(), 2u) << "both out past 100 and destroyed";

    // The two rows added together leave together: both finish in one update, the feed takes the
    // first at its next update and the second one update later.
    rows = Rows();
    int frames = 0;
    while (!rows[1]->isFinished && frames++ < 600)
        Frame(Step);
    EXPECT_TRUE(rows[0]->isFinished);
    Frame(Step);
    ASSERT_EQ(feed->children.size(), 1u);
    Frame(Step);
    EXPECT_TRUE(feed->children.empty());
    Frame(Step);
    EXPECT_FALSE(IsLive("ItemFeedUIBar")) << "every row and its texts gone from the scene";
    EXPECT_FALSE(IsLive("ItemFeedUIText"));
}

TEST_F(ItemFeedUITest, TheBurstHoldsTwoOrThreeIconsAnItemAndDriftsWithThePlayer)
{
    struct Case
    {
        int amount;
        std::set<int> counts;
    } cases[] = {{1, {2, 3}}, {4, {8, 12}}, {1, {2, 3}}, {4, {8, 12}}};
    for (const Case& c : cases)
    {
        const int before = emitter->aliveCount;
        inventory->AddItem("Stone", c.amount);
        EXPECT_EQ(c.counts.count(emitter->aliveCount - before), 1u) << c.amount << " items gave "
                                                                    << emitter->aliveCount - before;
    }
    EXPECT_FLOAT_EQ(emitter->velocityOffset.x, 0.0f) << "no player: no drift";
    EXPECT_FLOAT_EQ(emitter->velocityOffset.y, 0.0f);
    // Without a camera the burst starts at the feed's place plus the offset, every burst of a frame.
    for (const ParticleEmitter::Particle& particle : emitter->particles)
        if (!particle.dead)
        {
            EXPECT_FLOAT_EQ(particle.position.x, 1.5f);
            EXPECT_FLOAT_EQ(particle.position.y, 1.25f);
        }

    Physics* physics = new Physics();
    physics->velocity = Vec2{3.0f, -2.0f};
    Place("Player", {physics});
    Frame(Step);
    inventory->AddItem("Stone", 1);
    EXPECT_FLOAT_EQ(emitter->velocityOffset.x, 3.0f);
    EXPECT_FLOAT_EQ(emitter->velocityOffset.y, -2.0f);
}

TEST_F(ItemFeedUITest, AnIconIsLookedUpOnceAndAnUnknownItemStillGetsARow)
{
    // Without its emitter the feed skips the burst (whose particles would look the sheet up themselves).
    feed->components.erase(std::find(feed->components.begin(), feed->components.end(), emitter));
    emitter->Exit();
    delete emitter;
    Testing::LogCapture log(TraceWarning);
    inventory->AddItem("Wood", 1);
    inventory->AddItem("Wood", 1);
    const std::string text = log.Text();
    size_t failures = 0;
    for (size_t at = text.find("ItemWood.png"); at != std::string::npos; at = text.find("ItemWood.png", at + 1))
        ++failures;
    EXPECT_EQ(failures, 1u) << text; // no GPU: the one look-up fails, and is not repeated
    EXPECT_EQ(feed->GetComponent<ItemFeedUI>()->spriteCache.size(), 1u);

    // Not in the inventory: the total reads -1; the row still comes.
    ItemPickupEvent pickup("GOLD", 2);
    events->Send(&pickup);
    ASSERT_EQ(feed->children.size(), 3u);
    EXPECT_EQ(TextOf(Rows().back(), "ItemFeedUITextTotal"), "-1");
    EXPECT_EQ(TextOf(Rows().back(), "ItemFeedUIText"), "x2");
}
