// The shipped gathering content: every resource node gives an item, plays effects whose animations
// exist, and the workbench's recipe asks only for items the nodes give.
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/AssetLibrarySystem.h"
#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/ObjectFactorySystem.h"
#include "engine/audio/AudioAsset.h"
#include "engine/graphics/CommandAnimationAsset.h"
#include "gameplay/ComponentRegistry.h"
#include "gameplay/CraftingInteractable.h"
#include "gameplay/ResourceInteractable.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"

using namespace R37;

namespace
{
// Fixture that builds an engine holding the audio and command-animation asset libraries and the
// object factory, so the test can make objects from the shipped archetypes; TearDown exits the
// engine again after each test.
class GatheringContentTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EngineCore& engine = EngineCore::GetInstance();
        // The global flag is saved here and put back in TearDown, so clearing it for this test
        // leaves later tests with the value they had before.
        sealedBefore = audioAssetsSealed;
        audioAssetsSealed = false;
        engine.AddSystem<AssetLibrarySystem<AudioAsset>>();
        engine.AddSystem<AssetLibrarySystem<const CommandAnimationAsset>>();
        factory = engine.AddSystem<ObjectFactorySystem>();
        // Components are registered before the factory's Initialize call.
        RegisterComponents();
        factory->Initialize();
    }
    void TearDown() override
    {
        EngineCore::GetInstance().Exit();
        audioAssetsSealed = sealedBefore;
    }

    struct Made
    {
        // Deleter for Make: Exit runs on the object before it is deleted, and the unique_ptr calls
        // this even when an ASSERT leaves the test early.
        void operator()(Object* object) const
        {
            object->Exit();
            delete object;
        }
    };
    // Gives an empty pointer when MakeObject returns null, which is what ASSERT_TRUE(object) and
    // the effect loop below test for.
    std::unique_ptr<Object, Made> Make(const std::string& archetype)
    {
        return std::unique_ptr<Object, Made>(factory->MakeObject(archetype));
    }

    // Every effect of the combo names an animation that loaded.
    static void ExpectAnimations(const EffectCombo& combo)
    {
        EXPECT_FALSE(combo.effects.empty()) << combo.key;
        for (const EffectCombo::Effect& effect : combo.effects)
            EXPECT_NE(effect.animation.animation, nullptr) << combo.key;
    }

    // As a member it is set up before SetUp runs, so the systems and the factory load from the
    // source tree's game folder.
    Testing::WorkingDirectory workingDirectory{std::string(R37_SOURCE_DIR) + "/game"};
    ObjectFactorySystem* factory = nullptr;
    bool sealedBefore = false;
};
}

TEST_F(GatheringContentTest, EveryNodeGivesItsItemAndTheWorkbenchNeedsOnlyWhatNodesGive)
{
    // Captures warnings and above; the last check expects the captured text to be empty, so any
    // warning logged while making these objects fails the test.
    Testing::LogCapture log(TraceWarning);
    const struct
    {
        const char* archetype;
        const char* item;
    } nodes[] = {{"Tree", "WOOD"}, {"PineTree", "WOOD"}, {"Rock", "STONE"}, {"Bush", "BERRY"}};

    std::set<std::string> given;
    for (const auto& expected : nodes)
    {
        // Names the archetype in every failure reported during this iteration.
        SCOPED_TRACE(expected.archetype);
        auto object = Make(expected.archetype);
        ASSERT_TRUE(object);
        auto* node = object->GetComponent<ResourceInteractable>();
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->itemType, expected.item);
        EXPECT_GT(node->maxHits, 0);
        // A freshly made node starts with all its hits left.
        EXPECT_EQ(node->remainingHits, node->maxHits);
        EXPECT_GT(node->itemsOnHitMin, 0);
        EXPECT_GT(node->itemsOnDestroyMin, 0);
        EXPECT_GT(node->respawnTimerMin, 0.0f);
        ExpectAnimations(node->onHitEffects);
        ExpectAnimations(node->onDestroyEffects);
        ExpectAnimations(node->onRespawnEffects);
        // Exactly one on-hit effect: a PineTree that takes its combos from Tree must not get them
        // twice.
        EXPECT_EQ(node->onHitEffects.effects.size(), 1u) << "a pine inherits its tree's combos once";
        // A set, so WOOD from both trees is held once.
        given.insert(node->itemType);
    }

    auto bench = Make("Workbench");
    ASSERT_TRUE(bench);
    auto* station = bench->GetComponent<CraftingInteractable>();
    ASSERT_NE(station, nullptr);
    ASSERT_FALSE(station->subRecipes.empty());
    for (const SubRecipe& subRecipe : station->subRecipes)
    {
        // A count of 1 means this ingredient is among the items some node gives.
        EXPECT_EQ(given.count(subRecipe.itemName), 1u) << subRecipe.itemName;
        EXPECT_GT(subRecipe.itemsNeeded, 0);
    }
    EXPECT_EQ(station->craftedItemName, "HAMMER");
    EXPECT_GT(station->craftedItemAmount, 0);
    ExpectAnimations(station->onCraftEffects);

    // Spawned effects exist as archetypes too.
    for (const char* effect : {"Effects/WoodChips", "Effects/StoneChips", "Effects/LeafBits"})
        EXPECT_TRUE(Make(effect)) << effect;
    EXPECT_EQ(log.Text(), "");
}
