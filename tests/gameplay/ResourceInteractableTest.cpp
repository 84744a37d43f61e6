// Resource nodes: yields drawn from a fixed seed in their documented order, breaking and respawning,
// visibility, collider and particles across a break, the three effect combos, JSON and clones, bad data.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Object.h"
#include "engine/RectangleCollider.h"
#include "engine/graphics/ParticleEmitter.h"
#include "engine/graphics/Sprite.h"
#include "gameplay/ResourceInteractable.h"
#include "tests/gameplay/ResourceTesting.h"
#include "tests/graphics/RecordingGraphics.h"
#include "tests/support/LogCapture.h"

using namespace R37;
using R37::Testing::LogCapture;
using R37::Testing::ReadJson;
using R37::Testing::WriteJson;
using Strings = std::vector<std::string>;

namespace
{
// One effect whose only cue sends the named event, so a played combo shows in the message log.
std::string Cue(const std::string& name, float delay = 0.0f)
{
    // Builds a JSON array with one effect whose one event has the given Key and Delay;
    // std::to_string writes the float with six decimals (0.5 becomes "0.500000"), which is still a
    // valid JSON number.
    return "[{\"Events\": [{\"Key\": \"" + name + "\", \"Delay\": " + std::to_string(delay) + "}]}]";
}

// Fixture on ResourceWorld, which seeds the generator with 2024, declares WOOD, STONE, BERRY and
// HAMMER, and logs pickups as "NAME +n" and named events in the order they are sent.
class ResourceInteractableTest : public Testing::ResourceWorld
{
protected:
    // A node on an object with a Transform, a Sprite and whatever else is given, started by one frame.
    ResourceInteractable* Node(const std::string& json, std::vector<BaseComponent*> extra = {})
    {
        auto* node = new ResourceInteractable();
        // The data is read before the node is placed on its object, so the node starts with these
        // values.
        ReadJson(*node, json);
        sprite = new Sprite();
        // The sprite and the node go in front of any extra components such as an emitter or a
        // collider.
        extra.insert(extra.begin(), {sprite, node});
        object = Place("Node", extra);
        // A zero-length frame starts the components without advancing any timer.
        Frame(0.0f);
        return node;
    }

    // Each Node call overwrites sprite and object, so a test that builds several nodes holds only
    // the latest one's.
    Sprite* sprite = nullptr;
    Object* object = nullptr;
};
}

TEST_F(ResourceInteractableTest, HitsDrawTheirYieldsFromTheGeneratorInOrderAndTheLastHitBreaks)
{
    // Seed 2024, one draw each, in this order: hit amount 2 in [1, 3]; the hit combo's choice; hit
    // amount 3; destroy amount 4 in [2, 4]; the respawn time, 3 + u * 2^-32 * 2 = 3.3763039; the
    // destroy combo's choice.
    ResourceInteractable* node = Node(R"({"Item Type": "wood", "Max Hits": 3, "Remaining Hits": 2,
        "Items On Hit Min": 3, "Items On Hit Max": 1, "Items On Destroy Min": 2, "Items On Destroy Max": 4,
        "Respawn Timer Min": 5, "Respawn Timer Max": 3,
        "On Hit Effects": )" + Cue("Hit") + R"(, "On Destroy Effects": )" + Cue("Break") +
                                      R"(, "On Respawn Effects": )" + Cue("Back") + "}");

    // First hit: 2 hits left becomes 1 and draws a hit amount; Min 3 above Max 1 still yields a
    // value inside [1, 3].
    node->Interact();
    EXPECT_TRUE(node->interactable);
    EXPECT_EQ(node->remainingHits, 1);
    Frame(0.0f);
    // This hit leaves 0, so it gives its hit amount and then breaks: destroy amount and respawn
    // time are drawn.
    node->Interact();
    EXPECT_FALSE(node->interactable);
    EXPECT_EQ(node->remainingHits, 0);
    EXPECT_FLOAT_EQ(node->respawnTimer, 3.3763039f);
    // 2 + 3 + 4 gives 9 WOOD.
    EXPECT_EQ(Count("WOOD"), 9);
    EXPECT_FLOAT_EQ(sprite->alpha, 1.0f) << "the destroy effects are left to hide it";

    // 3.3 seconds is still short of the drawn 3.3763039, so the node stays broken.
    Frame(3.3f);
    EXPECT_FALSE(node->interactable);
    // 3.4 seconds in all passes the timer: the node respawns and its hits reset to Max Hits, 3.
    Frame(0.1f);
    EXPECT_TRUE(node->interactable);
    EXPECT_EQ(node->remainingHits, 3);
    // Combo events are sent from a frame, so this frame delivers "Back".
    Frame(0.0f);
    EXPECT_EQ(log->entries, (Strings{"WOOD +2", "Hit", "WOOD +3", "WOOD +4", "Break", "Back"}));
}

TEST_F(ResourceInteractableTest, AFirstHitBreaksANodeWithOneHitOrFewerLeft)
{
    struct Case
    {
        int remaining;
        const char* yields; // hit and destroy bounds
        Strings expected;
    };
    // A breaking hit plays only the destroy combo, never "Hit"; with remaining -3 the hit amount
    // is 0, and a gain of 0 is not announced.
    const Case cases[] = {
        {1, R"("Items On Hit Min": 2, "Items On Hit Max": 2, "Items On Destroy Min": 5, "Items On Destroy Max": 5)",
         {"STONE +2", "STONE +5", "Break"}},
        {0, R"("Items On Hit Min": 1, "Items On Hit Max": 1, "Items On Destroy Min": 1, "Items On Destroy Max": 1)",
         {"STONE +1", "STONE +1", "Break"}},
        {-3, R"("Items On Hit Min": 0, "Items On Hit Max": 0, "Items On Destroy Min": 3, "Items On Destroy Max": 3)",
         {"STONE +3", "Break"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.remaining);
        log->entries.clear();
        ResourceInteractable* node = Node(R"({"Item Type": "Stone", "Max Hits": 4, "Respawn Timer Min": 9,
            "Respawn Timer Max": 9, "Remaining Hits": )" + std::to_string(c.remaining) + ", " + c.yields +
                                          R"(, "On Hit Effects": )" + Cue("Hit") +
                                          R"(, "On Destroy Effects": )" + Cue("Break") + "}");
        node->Interact();
        Frame(0.0f);
        EXPECT_FALSE(node->interactable);
        EXPECT_EQ(log->entries, c.expected);
        // The object is destroyed so that the next case's log holds only its own node's messages.
        object->Destroy();
        Frame(0.0f);
    }
}

TEST_F(ResourceInteractableTest, ABreakHidesAndStopsTheNodeAndARespawnBringsItBack)
{
    auto* emitter = new ParticleEmitter();
    auto* collider = new RectangleCollider();
    // No combos at all: the sprite vanishes at the break and stays hidden after the respawn.
    ResourceInteractable* node = Node(R"({"Item Type": "Berry", "Max Hits": 2, "Remaining Hits": 1})",
                                      {emitter, collider});
    // Placing the object registers the RectangleCollider as the object's collider.
    ASSERT_EQ(object->collider, collider);

    node->Interact();
    EXPECT_FLOAT_EQ(sprite->alpha, 0.0f);
    EXPECT_FALSE(emitter->running);
    EXPECT_FALSE(collider->enabled);
    // No respawn bounds were given, so the drawn time is 0.
    EXPECT_FLOAT_EQ(node->respawnTimer, 0.0f);

    Frame(1.0f / 60.0f); // bounds 0 and 0: back on the next update
    EXPECT_TRUE(node->interactable);
    EXPECT_EQ(node->remainingHits, 2);
    EXPECT_TRUE(emitter->running);
    EXPECT_TRUE(collider->enabled);
    EXPECT_FLOAT_EQ(sprite->alpha, 0.0f);

    // With respawn effects the sprite is shown at once.
    ReadJson(*node, R"({"On Respawn Effects": [{}]})");
    node->Interact();
    // The respawn reset hits to 2, so two hits are needed to break it again.
    node->Interact();
    Frame(1.0f / 60.0f);
    EXPECT_TRUE(node->interactable);
    EXPECT_FLOAT_EQ(sprite->alpha, 1.0f);
}

TEST_F(ResourceInteractableTest, CombosRunWhileTheNodeIsBrokenAndItStartsBrokenWhenDataSaysSo)
{
    ResourceInteractable* node = Node(R"({"Item Type": "Wood", "Respawn Timer Min": 10, "Respawn Timer Max": 10,
        "On Destroy Effects": )" + Cue("Crash", 0.5f) + "}");
    node->Interact();
    // The crash cue waits 0.5 seconds: 0.3 is not enough, 0.6 is, and the combo runs even though
    // the node stays broken for 10 seconds.
    Frame(0.3f);
    EXPECT_EQ(log->entries, (Strings{}));
    Frame(0.3f);
    EXPECT_EQ(log->entries, (Strings{"Crash"}));

    // Starting not interactable with 1 second left on the timer, the node begins broken and
    // respawns after one 1-second frame with its Max Hits, 2.
    ResourceInteractable* sleeper = Node(R"({"Is Interactable": false, "Max Hits": 2, "Respawn Timer Current": 1})");
    EXPECT_FALSE(sleeper->interactable);
    Frame(1.0f);
    EXPECT_TRUE(sleeper->interactable);
    EXPECT_EQ(sleeper->remainingHits, 2);
}

TEST_F(ResourceInteractableTest, ReadWriteAndCloneKeepEveryField)
{
    const std::string json = R"({"Is Interactable": false, "Distance": 1.5, "Item Type": "Berry", "Max Hits": 3,
        "Remaining Hits": 2, "Items On Hit Min": 1, "Items On Hit Max": 2, "Items On Destroy Min": 3,
        "Items On Destroy Max": 4, "On Hit Effects": )" + Cue("A") + R"(, "On Destroy Effects": )" + Cue("B") +
                             R"(, "On Respawn Effects": )" + Cue("C") + R"(, "Debug Draw": true,
        "Respawn Timer Current": 0.5, "Respawn Timer Min": 6, "Respawn Timer Max": 7})";
    ResourceInteractable node;
    ReadJson(node, json);
    const nlohmann::json written = WriteJson(node);
    // The effect lists are not compared here; only the respawn effects are checked below.
    for (const char* key : {"Is Interactable", "Distance", "Item Type", "Max Hits", "Remaining Hits",
                            "Items On Hit Min", "Items On Hit Max", "Items On Destroy Min", "Items On Destroy Max",
                            "Debug Draw", "Respawn Timer Current", "Respawn Timer Min", "Respawn Timer Max"})
        EXPECT_EQ(written[key], nlohmann::json::parse(json)[key]) << key;
    EXPECT_EQ(written["On Respawn Effects"][0]["Events"][0]["Key"], "C");

    // Clone returns a base-class pointer; the unique_ptr takes ownership of it.
    std::unique_ptr<ResourceInteractable> clone(static_cast<ResourceInteractable*>(node.Clone()));
    EXPECT_EQ(WriteJson(*clone), written);
    // Each of the clone's combos must point back at the clone, not at the node it was copied from.
    EXPECT_EQ(clone->onHitEffects.comboOwner, clone.get());
    EXPECT_EQ(clone->onDestroyEffects.comboOwner, clone.get());
    EXPECT_EQ(clone->onRespawnEffects.comboOwner, clone.get());
    EXPECT_NE(clone->id, node.id);
}

TEST_F(ResourceInteractableTest, BadDataIsLoggedAndTheNodeStillWorks)
{
    LogCapture capture(TraceWarning);
    ResourceInteractable* node = Node(R"({"Item Type": 5, "Max Hits": "three", "Remaining Hits": 2,
        "Items On Hit Min": 1, "Items On Hit Max": 1})");
    EXPECT_NE(capture.Text().find("[Stream] Failed to read in variable \"Max Hits\"."), std::string::npos);
    // The bad Item Type leaves "NULL" and the bad Max Hits leaves 0.
    EXPECT_EQ(node->itemType, "NULL");
    EXPECT_EQ(node->maxHits, 0);

    // An item the inventory does not know gives nothing; a node without a sprite breaks all the same.
    node->Interact();
    // The sprite is taken off the object and freed before the breaking hit.
    object->components.erase(std::find(object->components.begin(), object->components.end(), sprite));
    delete sprite;
    node->Interact();
    EXPECT_FALSE(node->interactable);
    EXPECT_EQ(log->entries, (Strings{}));
    // No respawn bounds, so one frame brings it back.
    Frame(0.0f);
    EXPECT_TRUE(node->interactable);
}

namespace
{
// Fixture whose graphics record every draw with its topology and constants.
class ResourceDebugDrawTest : public Testing::RecordingGraphicsTest
{
};
}

TEST_F(ResourceDebugDrawTest, TheReachCircleIsDrawnOnlyWhenAskedInTheTintEarlierDrawingLeft)
{
    auto* node = new ResourceInteractable();
    node->distance = 2.5f;
    MakeObject("Node", Vec2{3.0f, 4.0f}, Vec2{1.0f, 1.0f}, node);
    // With debugDraw off, Render draws nothing.
    node->Render();
    EXPECT_TRUE(Draws().empty());

    const Color left{0.0f, 1.0f, 0.0f, 0.5f};
    // The tint set before rendering is the one the circle is drawn in.
    graphics->d3d.objectConstants.tintColor = left;
    node->debugDraw = true;
    node->Render();
    ASSERT_EQ(Draws().size(), 1u);
    const D3DInterface::RecordedDraw& circle = Draws()[0];
    EXPECT_EQ(circle.topology, TopologyLineList);
    // The circle is scaled by distance on the diagonal and moved to the object's position (3, 4)
    // in the last column.
    EXPECT_FLOAT_EQ(circle.constants.transform.m[0][0], 2.5f);
    EXPECT_FLOAT_EQ(circle.constants.transform.m[1][1], 2.5f);
    EXPECT_FLOAT_EQ(circle.constants.transform.m[0][3], 3.0f);
    EXPECT_FLOAT_EQ(circle.constants.transform.m[1][3], 4.0f);
    EXPECT_FLOAT_EQ(circle.constants.tintColor.g, left.g);
    EXPECT_FLOAT_EQ(circle.constants.tintColor.a, left.a);
}
