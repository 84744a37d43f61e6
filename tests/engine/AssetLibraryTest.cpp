/*
 * Tests AssetLibrarySystem with an asset whose LoadAsset succeeds only for names in a static set
 * and which counts every load attempt and deletion. The tests cover how the library is named after
 * its asset type, one shared object per exact name, retries after a failed load, deletion at Exit,
 * forgetting cached assets, and the inspector's text. Because the set and counters are static,
 * they outlive each test, so the fixture resets them before every test.
 */
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/AssetLibrarySystem.h"
#include "engine/TraceSystem.h"
#include "tests/support/ImGuiCapture.h"
#include "tests/support/LogCapture.h"

using namespace R37;
using R37::Testing::CaptureImGuiText;
using R37::Testing::LogCapture;

namespace
{
// An asset whose "files" are a set of names, counting loads and deletions.
class TestAsset : public BaseAsset
{
public:
    explicit TestAsset(const std::string& assetName) : BaseAsset(assetName) {}
    ~TestAsset() override { ++deletions; }

    // Failed attempts count as loads too, so the counter shows whether a request was answered from
    // the cache or by a new load.
    static TestAsset* LoadAsset(const std::string& assetName)
    {
        ++loads;
        if (!files.count(assetName))
        {
            Trace(3) << "[TestAsset] Could not open \"" << assetName << "\".\n";
            return nullptr;
        }
        return new TestAsset(assetName);
    }

    static std::set<std::string> files;
    static int loads;
    static int deletions;
};
std::set<std::string> TestAsset::files;
int TestAsset::loads = 0;
int TestAsset::deletions = 0;

struct RenamedAsset : BaseAsset
{
    // TypeName replaces the class name in the library's name, as the naming test shows with
    // "AssetLibrarySystem-Renamed".
    static constexpr const char* TypeName = "Renamed";
    static RenamedAsset* LoadAsset(const std::string&) { return nullptr; }
};

class AssetLibraryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        TestAsset::files = {"Rock", "rock", "Tree"};
        TestAsset::loads = 0;
        TestAsset::deletions = 0;
    }

    AssetLibrarySystem<const TestAsset> library;
};
}

TEST_F(AssetLibraryTest, SystemNameIsTheAssetClassWithoutNamespace)
{
    EXPECT_EQ(library.name, "AssetLibrarySystem-TestAsset");
    // With and without const, the asset type gives the same library name.
    EXPECT_EQ(AssetLibrarySystem<TestAsset>().name, "AssetLibrarySystem-TestAsset");
    EXPECT_EQ(AssetLibrarySystem<const RenamedAsset>().name, "AssetLibrarySystem-Renamed");
}

TEST_F(AssetLibraryTest, FirstRequestLoadsAndLaterOnesShareTheAsset)
{
    const TestAsset* rock = library.GetAsset("Rock");
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(rock->name, "Rock");
    EXPECT_EQ(library.GetAsset("Rock"), rock);
    EXPECT_EQ(TestAsset::loads, 1);

    const TestAsset* lowerRock = library.GetAsset("rock");
    ASSERT_NE(lowerRock, nullptr);
    EXPECT_NE(lowerRock, rock) << "names differing in case are different assets";
    EXPECT_EQ(TestAsset::loads, 2);
}

TEST_F(AssetLibraryTest, AMissingAssetIsTriedAgainAtEveryRequestUntilItLoads)
{
    const std::string failure = "[TestAsset] Could not open \"Bush\".\n";
    {
        LogCapture log;
        EXPECT_EQ(library.GetAsset("Bush"), nullptr);
        EXPECT_EQ(library.GetAsset("Bush"), nullptr);
        // Both requests log the failure, so a null result is not cached.
        EXPECT_EQ(log.Text(), failure + failure);
    }
    // Two load attempts, one per request, match the two logged failures.
    EXPECT_EQ(TestAsset::loads, 2);

    TestAsset::files.insert("Bush");
    const TestAsset* bush = library.GetAsset("Bush");
    ASSERT_NE(bush, nullptr);
    EXPECT_EQ(library.GetAsset("Bush"), bush);
    EXPECT_EQ(TestAsset::loads, 3);
}

TEST_F(AssetLibraryTest, ExitDeletesEveryAssetOnce)
{
    library.GetAsset("Rock");
    library.GetAsset("Tree");
    library.GetAsset("Missing");
    library.Exit();
    // "Missing" never produced an object, so two deletions; the second Exit deletes nothing more.
    EXPECT_EQ(TestAsset::deletions, 2);
    EXPECT_TRUE(library.GetAssetNames().empty());
    library.Exit();
    EXPECT_EQ(TestAsset::deletions, 2);
}

TEST_F(AssetLibraryTest, ForgettingKeepsOldAssetsAliveAndReloadsEachName)
{
    const TestAsset* oldRock = library.GetAsset("Rock");
    library.GetAsset("Missing");
    std::vector<std::string> names = library.GetAssetNames();
    // A name whose load failed is still listed, and ForgetAssets drops it along with the rest.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), (std::set<std::string>{"Rock", "Missing"}));

    library.ForgetAssets();
    EXPECT_TRUE(library.GetAssetNames().empty());
    EXPECT_EQ(TestAsset::deletions, 0);
    EXPECT_EQ(oldRock->name, "Rock") << "objects of the running scene still point at it";

    for (const std::string& assetName : names)
        library.GetAsset(assetName);
    const TestAsset* newRock = library.GetAsset("Rock");
    EXPECT_NE(newRock, oldRock);
    // Loads: Rock 1, Missing 2, the reload loop's Rock 3 and Missing 4; the last Rock request is
    // served from the cache.
    EXPECT_EQ(TestAsset::loads, 4);

    library.Exit();
    // The two deletions are the forgotten first Rock and the reloaded one; the failed Missing adds
    // none.
    EXPECT_EQ(TestAsset::deletions, 2) << "the forgotten asset is deleted at Exit too";
}

TEST_F(AssetLibraryTest, InspectorNumbersEachEntry)
{
    library.GetAsset("Rock");
    library.GetAsset("Tree");
    std::string text = CaptureImGuiText([&] { library.DrawImGui(); });
    std::vector<std::string> names = library.GetAssetNames(); // the map's own order
    // Each line is a space-padded number, a period and the name; lines are separated by newlines,
    // with none after the last.
    EXPECT_EQ(text, " 1. " + names[0] + "\n 2. " + names[1]);
}
