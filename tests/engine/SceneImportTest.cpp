// Scene files: plain objects, merged scene files, the wall layer and the objects placed on a map's object
// layers, and what bad names and short data are refused with. Tile layers need textures: see the GPU
// test at the end.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include "engine/AssetLibrarySystem.h"
#include "engine/DataName.h"
#include "engine/DeserializedScene.h"
#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/ObjectFactorySystem.h"
#include "engine/TilemapCollider.h"
#include "engine/Transform.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/SpriteSource.h"
#include "engine/graphics/TilemapRenderer.h"
#include "tests/engine/ProbeComponent.h"
#include "tests/graphics/GpuFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/StopProbe.h"
#include "tests/support/TempFolder.h"

using namespace R37;
using R37::Testing::LogCapture;
using R37::Testing::Probe;
using R37::Testing::TempFolder;
using R37::Testing::WorkingDirectory;

namespace
{
// Reads a scene the way the scene system does, and keeps it until the test ends.
struct LoadedScene
{
    explicit LoadedScene(const std::string& name) : scene(std::make_unique<DeserializedScene>(name))
    {
        scene->InitializeStep();
    }
    ~LoadedScene() { scene->ExitStep(); }

    // Objects added, in the order added (they start at the manager's next update).
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const Object* object : scene->manager.pending)
            names.push_back(object->name);
        return names;
    }
    Object* Find(const std::string& name) const
    {
        for (Object* object : scene->manager.pending)
            if (object->name == name)
                return object;
        return nullptr;
    }

    std::unique_ptr<DeserializedScene> scene;
};

class SceneImportTest : public testing::Test
{
protected:
    void SetUp() override
    {
        factory = EngineCore::GetInstance().AddSystem(new ObjectFactorySystem());
        factory->AddPrototype(new Probe());
        factory->Initialize();
    }
    void TearDown() override
    {
        std::vector<BaseSystem*>& systems = EngineCore::GetInstance().systems;
        systems.erase(std::remove(systems.begin(), systems.end(), factory), systems.end());
        factory->Exit();
        delete factory;
    }
    void Scene(const std::string& name, const std::string& json) { folder.Write("Data/Scenes/" + name + ".json", json); }
    void Archetype(const std::string& name, const std::string& json)
    {
        folder.Write("Data/Objects/" + name + ".json", json);
    }

    TempFolder folder;
    WorkingDirectory workingDirectory{folder.path};
    ObjectFactorySystem* factory = nullptr;
};

Vec2 TranslationOf(const Object* object)
{
    const Transform* transform = object->GetComponent<Transform>();
    return transform ? transform->translation : Vec2{-999, -999};
}
}

TEST_F(SceneImportTest, OtherScenesComeFirstInOrderThenTheFilesOwnObjects)
{
    Scene("Town", R"({"Other Scenes": ["Hud", "Missing", "Sky"],
                      "Objects": [{"Object Name": "Mayor", "Components": [{"Component Name": "Probe", "Value": 3}]}]})");
    Scene("Hud", R"({"Other Scenes": ["Font"], "Objects": [{"Object Name": "Bar"}]})");
    Scene("Font", R"({"Objects": [{"Object Name": "Glyph"}]})");
    Scene("Sky", R"({"Objects": [{"Object Name": "Cloud"}, {"Object Name": "Sun"}]})");

    LogCapture log(TraceWarning);
    LoadedScene loaded("Town");
    EXPECT_EQ(loaded.Names(), (std::vector<std::string>{"Glyph", "Bar", "Cloud", "Sun", "Mayor"}));
    EXPECT_NE(log.Text().find("Failed to open file: \"Missing\""), std::string::npos) << "and the rest loads";
    Object* mayor = loaded.Find("Mayor");
    ASSERT_NE(mayor, nullptr);
    EXPECT_EQ(static_cast<Probe*>(mayor->GetComponent("Probe"))->value, 3);
    EXPECT_EQ(mayor->drawPriority, 1.0f) << "plain objects are not placed";
}

TEST_F(SceneImportTest, AMissingSceneLeavesAnEmptySceneRunning)
{
    LogCapture log(TraceWarning);
    LoadedScene loaded("Nowhere");
    EXPECT_TRUE(loaded.Names().empty());
    EXPECT_NE(log.Text().find("Failed to open file: \"Nowhere\""), std::string::npos);
}

TEST_F(SceneImportTest, RefusedNamesAndCyclesAreLoggedAndSkipped)
{
    folder.Write("Secret.json", R"({"Objects": [{"Object Name": "Stolen"}]})");
    Scene("A", R"({"Other Scenes": ["B", "../Secret", "/etc/Secret", "Sub/C"], "Objects": [{"Object Name": "a"}]})");
    Scene("B", R"({"Other Scenes": ["A"], "Objects": [{"Object Name": "b"}]})");
    Scene("Sub/C", R"({"Other Scenes": ["Sub/C"], "Objects": [{"Object Name": "c"}]})");

    LogCapture log(TraceWarning);
    LoadedScene loaded("A");
    EXPECT_EQ(loaded.Names(), (std::vector<std::string>{"b", "c", "a"})) << "each file once; subfolders are fine";
    std::string text = log.Text();
    EXPECT_NE(text.find("[DeserializedScene] Refused scene name \"../Secret\".\n"), std::string::npos);
    EXPECT_NE(text.find("[DeserializedScene] Refused scene name \"/etc/Secret\".\n"), std::string::npos);
    EXPECT_NE(text.find("[DeserializedScene] Scene \"A\" is already being read"), std::string::npos);
    EXPECT_NE(text.find("[DeserializedScene] Scene \"Sub/C\" is already being read"), std::string::npos);

    LogCapture again(TraceWarning);
    LoadedScene outside("../Secret");
    EXPECT_TRUE(outside.Names().empty()) << "a scene name itself is checked too";
    EXPECT_NE(again.Text().find("[DeserializedScene] Refused scene name \"../Secret\".\n"), std::string::npos);
}

// Each entry of a scene may copy an archetype of thousands of objects: a few kilobytes of scene made
// the game hold whatever they multiplied to. One reading of a scene, its other scenes included, adds at
// most DeserializedScene::kMaxObjects objects; an entry that would pass it is not added, nor anything
// after it, and the cut is logged once.
TEST_F(SceneImportTest, AScenesObjectsAreBounded)
{
    constexpr size_t kCrowd = 4097; // a copy of the archetype: itself and its children
    std::string children;
    for (size_t i = 1; i < kCrowd; ++i)
        children += i > 1 ? ", {}" : "{}";
    Archetype("Crowd", R"({"Object Name": "Crowd", "Child Objects": [)" + children + "]}");
    auto crowds = [](int count) {
        std::string list;
        for (int i = 0; i < count; ++i)
            list += std::string(i > 0 ? ", " : "") + R"({"Base Archetype": "Crowd"})";
        return list;
    };
    Scene("Stalls", R"({"Objects": [)" + crowds(200) + "]}");
    Scene("Fair", R"({"Other Scenes": ["Stalls"], "Objects": [)" + crowds(100) + R"(, {"Object Name": "Late"}],
                      "tilewidth": 16, "layers": [{"name": "Things", "objects": [{"class": "Crowd"}]}]})");

    LogCapture log(TraceWarning);
    LoadedScene loaded("Fair");
    const size_t whole = DeserializedScene::kMaxObjects / kCrowd; // copies that fit
    EXPECT_EQ(loaded.scene->manager.pending.size(), whole * kCrowd);
    EXPECT_EQ(loaded.Find("Late"), nullptr) << "nothing after the cut";
    EXPECT_EQ(log.Text(), "[DeserializedScene] Scene \"Fair\" reaches the 1048576 objects a scene may hold; the "
                          "rest of its objects are skipped.\n");
}

// Small files listing one another many times over were each read again at every listing: three of
// them, a hundred listings deep, made a million reads in one frame. A reading opens a file at its first
// listing and once more at its second, keeps it from then on, and adds its objects at every listing; a
// cycle's skip is logged once; and the listings visited are bounded, since files that only list one
// another add nothing and still cost a visit each.
TEST_F(SceneImportTest, EachSceneFileIsReadAtMostTwicePerLoad)
{
    // "Other Scenes" naming `other` `times` times, then `last` when given; `rest` follows the list.
    const auto lists = [](const std::string& other, size_t times, const std::string& rest = "",
                          const std::string& last = "") {
        std::string names;
        for (size_t i = 0; i < times; ++i)
            names += (i ? ", \"" : "\"") + other + "\"";
        if (!last.empty())
            names += ", \"" + last + "\"";
        return "{\"Other Scenes\": [" + names + "]" + rest + "}";
    };
    const std::string cycle =
        "[DeserializedScene] Scene \"A\" is already being read: its \"Other Scenes\" form a cycle; skipped.\n";
    const auto listingsCut = [](const std::string& scene) {
        return "[DeserializedScene] Scene \"" + scene +
               "\" reaches the 1048576 listings of other scenes a scene may visit; the rest of them are skipped.\n";
    };
    static_assert(DeserializedScene::kMaxListings == 1024 * 1024, "the fan-out cases are sized for it");
    const struct
    {
        const char* label;
        std::vector<std::pair<std::string, std::string>> files; // the first is loaded
        size_t reads;
        size_t objects;
        std::string log;
    } cases[] = {
        {"three levels of a hundred",
         {{"Top", lists("D0", 100)}, {"D0", lists("D1", 100)}, {"D1", lists("D2", 100)}, {"D2", "{}"}},
         7, 0, ""},
        {"an object at every listing",
         {{"Top", lists("D0", 3)}, {"D0", lists("D1", 4)}, {"D1", lists("D2", 5)},
          {"D2", R"({"Objects": [{"Object Name": "Leaf"}]})"}},
         7, 60, ""},
        {"two scenes listing each other 3,000 times",
         {{"A", lists("B", 3000, R"(, "Objects": [{"Object Name": "a"}])")}, {"B", lists("A", 3000)}},
         3, 1, cycle + listingsCut("A")},
        {"listings exactly at the bound",
         {{"Wide", lists("E", 1024)}, {"E", lists("F", 1023)}, {"F", "{}"}}, 5, 0, ""},
        {"one listing past the bound",
         {{"Wide", lists("E", 1024, "", "F")}, {"E", lists("F", 1023)}, {"F", "{}"}}, 5, 0, listingsCut("Wide")},
        {"a missing file listed often",
         {{"Gaps", lists("Gone", 1000)}},
         2, 0, "[Stream] Failed to open \"Data/Scenes/Gone.json\".\nFailed to open file: \"Gone\""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        for (const auto& [name, text] : c.files)
            Scene(name, text);
        LogCapture log(TraceWarning);
        LoadedScene loaded(c.files.front().first);
        EXPECT_EQ(loaded.scene->filesRead, c.reads);
        EXPECT_EQ(loaded.scene->manager.pending.size(), c.objects);
        EXPECT_FALSE(loaded.scene->CutShort());
        EXPECT_EQ(log.Text(), c.log);
    }
}

// Each file of a chain listing the next was one more level of recursion: some 10,000 files ran a
// sanitized build's stack out, 27,000 the release game's. Files more than DeserializedScene::kMaxDepth
// deep are not read, and the cut is logged once; what lies above it loads in the order a whole chain
// would.
TEST_F(SceneImportTest, AChainOfSceneFilesIsCutAtItsDepthBound)
{
    // C<i> lists C<i + 1> and holds the object "<i>"; the scene loaded is the one `depth` files above
    // the last.
    // Far past the bound and past where the stack ran out; 300,000 files are read alike, but writing
    // them takes the test most of a minute.
    constexpr size_t kFiles = 30000;
    for (size_t i = 0; i < kFiles; ++i)
    {
        const std::string next = i + 1 < kFiles ? R"("Other Scenes": ["C)" + std::to_string(i + 1) + R"("], )" : "";
        Scene("C" + std::to_string(i), "{" + next + R"("Objects": [{"Object Name": ")" + std::to_string(i) + "\"}]}");
    }
    constexpr size_t kBound = DeserializedScene::kMaxDepth;
    const auto cut = [](size_t refused, size_t top) {
        return "[DeserializedScene] Scene \"C" + std::to_string(refused) + "\" lies more than 256 scenes deep in \"C" +
               std::to_string(top) + "\"; it and any other scene that deep are skipped.\n";
    };
    static_assert(kBound == 256, "the lines below are worded for it");
    const struct
    {
        const char* label;
        size_t depth;
    } cases[] = {{"below the bound", 3}, {"at it", kBound}, {"one past it", kBound + 1}, {"far past it", kFiles - 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        const size_t top = kFiles - 1 - c.depth;
        const size_t deepest = top + std::min(c.depth, kBound);
        LogCapture log(TraceWarning);
        LoadedScene loaded("C" + std::to_string(top));
        std::vector<std::string> expected;
        for (size_t i = deepest + 1; i-- > top;)
            expected.push_back(std::to_string(i));
        EXPECT_EQ(loaded.Names(), expected) << "the deepest first, as the recursion adds them";
        EXPECT_EQ(loaded.scene->filesRead, expected.size());
        EXPECT_FALSE(loaded.scene->CutShort());
        EXPECT_EQ(log.Text(), c.depth > kBound ? cut(deepest + 1, top) : "");
    }

    Testing::StopProbe stop(100);
    LoadedScene stopped("C0");
    EXPECT_TRUE(stopped.scene->CutShort()) << "a stop request still ends the load";
    EXPECT_EQ(stop.polls, 101u);
    EXPECT_TRUE(stopped.Names().empty());
}

// A file's parsed form is several times its text: a load that kept every file it read to its end held
// some 256 MB for each file at the size limit. A file is let go once its listing is read, so files listed
// once each (a world's map regions) are held one at a time beside the files they are listed in; a file
// listed again is kept from then on, as far as the budget goes, and past it is read at every listing.
TEST_F(SceneImportTest, ALoadHoldsTheFilesItIsInsideOfAndKeepsFilesListedAgain)
{
    // A region of about `bytes` of text, holding the object `name` and a map-like array of numbers.
    std::map<std::string, size_t> size;
    const auto file = [&](const std::string& name, const std::string& others, size_t bytes) {
        std::string text = "{" + others + R"("Objects": [{"Object Name": ")" + name + R"("}], "Pad": [0)";
        while (text.size() + 4 < bytes)
            text += ", 7";
        text += "]}";
        size[name] = text.size();
        Scene(name, text);
    };
    const auto lists = [](const std::vector<std::string>& names) {
        std::string list;
        for (const std::string& name : names)
            list += (list.empty() ? "\"" : ", \"") + name + "\"";
        return R"("Other Scenes": [)" + list + "], ";
    };

    std::vector<std::string> regions;
    for (int i = 0; i < 40; ++i)
    {
        regions.push_back("R" + std::to_string(i));
        file(regions.back(), "", i == 17 ? 40000 : 1000 + 97 * i);
    }
    file("World", lists(regions), 100);
    {
        LoadedScene loaded("World");
        regions.push_back("World");
        EXPECT_EQ(loaded.Names(), regions);
        EXPECT_EQ(loaded.scene->filesRead, 41u);
        EXPECT_EQ(loaded.scene->mostBytesHeld, size["World"] + size["R17"]) << "the largest region beside the world";
    }

    // Areas listing regions: the files from the top down to the one being read are held.
    file("N1", "", 4000);
    file("N2", "", 6000);
    file("S1", "", 3000);
    file("North", lists({"N1", "N2"}), 5000);
    file("South", lists({"S1"}), 500);
    file("Land", lists({"North", "South"}), 100);
    {
        LoadedScene loaded("Land");
        EXPECT_EQ(loaded.Names(), (std::vector<std::string>{"N1", "N2", "North", "S1", "South", "Land"}));
        EXPECT_EQ(loaded.scene->mostBytesHeld, size["Land"] + size["North"] + size["N2"]);
    }

    // Listed again: kept from the second listing on while the budget lasts, read at every listing past it.
    file("A", "", 3000);
    file("B", "", 2000);
    file("Twice", lists({"A", "B", "A", "B", "A", "B", "A"}), 100);
    for (const size_t budget : {size_t(0), size["A"], size["A"] + size["B"]})
    {
        SCOPED_TRACE(budget);
        auto scene = std::make_unique<DeserializedScene>("Twice");
        scene->keptBytesBudget = budget;
        scene->InitializeStep();
        std::vector<std::string> names;
        for (const Object* object : scene->manager.pending)
            names.push_back(object->name);
        EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "A", "B", "A", "B", "A", "Twice"}));
        const size_t readsOfA = budget >= size["A"] ? 2 : 4;
        const size_t readsOfB = budget >= size["A"] + size["B"] ? 2 : 3;
        EXPECT_EQ(scene->filesRead, 1 + readsOfA + readsOfB);
        EXPECT_EQ(scene->mostBytesHeld, size["Twice"] + size["A"] + (budget > 0 ? size["B"] : 0))
            << "A kept while B is read";
        scene->ExitStep();
    }
}

// A stop request (a signal, the window's close) while a scene loads ends the reading at once; the scene
// says it was cut short. Without one the same files load whole.
TEST_F(SceneImportTest, AStopRequestEndsTheLoad)
{
    Scene("Top", R"({"Other Scenes": ["D0", "D0", "D0"], "Objects": [{"Object Name": "Last"}]})");
    Scene("D0", R"({"Other Scenes": ["D1", "D1", "D1"]})");
    Scene("D1", R"({"Objects": [{"Object Name": "Leaf"}, {"Object Name": "Leaf"}]})");
    const struct
    {
        size_t quietPolls; // the polls before the stop request comes
        size_t objects;
        bool whole;
    } cases[] = {{1000, 19, true}, {0, 0, false}, {5, 2, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.quietPolls);
        Testing::StopProbe stop(c.quietPolls);
        LoadedScene loaded("Top");
        EXPECT_EQ(loaded.scene->CutShort(), !c.whole);
        EXPECT_EQ(loaded.scene->manager.pending.size(), c.objects);
        EXPECT_EQ(loaded.Find("Last") != nullptr, c.whole);
        if (!c.whole)
        {
            EXPECT_EQ(stop.polls, c.quietPolls + 1) << "nothing more is read once the stop came";
        }
    }
}

TEST_F(SceneImportTest, DataNamesStayInsideTheirFolder)
{
    struct Case
    {
        const char* name;
        bool safe;
    } cases[] = {{"Meadow", true},     {"Dev/Test", true},  {"a..b", true},       {"", true},
                 {"..", false},        {"../x", false},     {"a/../../x", false}, {"a\\..\\x", false},
                 {"/etc/x", false},    {"\\x", false},      {"a/..", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsSafeDataName(c.name), c.safe) << c.name;
}

TEST_F(SceneImportTest, TheWallLayerBecomesTheWallCollider)
{
    Scene("Map", R"({"tilesets": [{"firstgid": 1, "source": "sets/None.tsx"}],
                     "layers": [{"name": "Ground", "data": [1, 2, 3, 4], "width": 2, "height": 2},
                                {"name": "Walls", "data": [0, 5, 0, 6], "width": 2, "height": 2}]})");
    LoadedScene loaded("Map");
    EXPECT_EQ(loaded.Names(), std::vector<std::string>{"TilemapCollider-Walls"})
        << "the tile set has no sheet, so there are no tile layers, but the walls stand";
    Object* walls = loaded.Find("TilemapCollider-Walls");
    ASSERT_NE(walls, nullptr);
    EXPECT_EQ(walls->drawPriority, 1.0f);
    ASSERT_EQ(walls->components.size(), 2u);
    EXPECT_EQ(walls->components[0]->name, "Transform");
    TilemapCollider* grid = dynamic_cast<TilemapCollider*>(walls->components[1]);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->name, "TilemapCollider");
    EXPECT_EQ(grid->width, 2);
    EXPECT_EQ(grid->height, 2);
    EXPECT_EQ(grid->cells, (std::vector<int>{0, 5, 0, 6}));
    EXPECT_EQ(grid->cellSize.x, 1.0f);
    EXPECT_FALSE(grid->isTrigger);
}

TEST_F(SceneImportTest, ShortDataAndAMissingTileWidthAreRefused)
{
    Scene("Short", R"({"layers": [{"name": "Walls", "data": [1, 1, 1], "width": 2, "height": 2},
                                  {"name": "Things", "objects": [{"class": "Crate", "x": 16, "y": 16}]}]})");
    Archetype("Crate", R"({"Object Name": "Crate", "Components": [{"Component Name": "Transform"}]})");
    LogCapture log(TraceWarning);
    LoadedScene loaded("Short");
    EXPECT_TRUE(loaded.Names().empty());
    std::string text = log.Text();
    EXPECT_NE(text.find("[DeserializedScene] Layer \"Walls\" of \"Short\" holds fewer cells than its size"),
              std::string::npos);
    EXPECT_NE(text.find("[DeserializedScene] Scene \"Short\" has no usable \"tilewidth\""), std::string::npos);

    Scene("Zero", R"({"tilewidth": 0, "layers": [{"objects": [{"class": "Crate"}]}]})");
    LogCapture zero(TraceWarning);
    LoadedScene zeroWidth("Zero");
    EXPECT_TRUE(zeroWidth.Names().empty());
    EXPECT_NE(zero.Text().find("has no usable \"tilewidth\""), std::string::npos);
}

TEST_F(SceneImportTest, PlacedObjectsGetArchetypePositionAndComponentValues)
{
    Archetype("Crate", R"({"Object Name": "Crate", "Components": [{"Component Name": "Transform"},
                           {"Component Name": "Probe", "Value": 1, "Text": "kept"}]})");
    Archetype("Floor", R"({"Object Name": "Floor", "Draw Priority": -64,
                           "Components": [{"Component Name": "Transform"}]})");
    Archetype("Lamp", R"({"Object Name": "Lamp",
                          "Components": [{"Component Name": "Transform", "Translation": [0.5, 0.5]}]})");
    Archetype("Bare", R"({"Object Name": "Bare"})");
    Scene("Map", R"({"tilewidth": 32, "layers": [
        {"name": "Things", "objects": [
            {"template": "../../templates/Crate.tx", "x": 64, "y": 128,
             "properties": [{"name": "p", "propertytype": "Probe", "type": "class", "value": {"Value": 9}}]},
            {"class": "Floor", "x": 64, "y": 128},
            {"type": "Lamp", "x": 64, "y": 128},
            {"class": "Bare", "x": 32, "y": 32,
             "properties": [{"propertytype": "Probe", "value": {"Value": 4}},
                            {"propertytype": "Nope", "value": {}},
                            {"propertytype": "", "value": {}}]},
            {"class": "../Evil", "x": 0, "y": 0},
            {"x": 0, "y": 0}]}]})");

    LogCapture log(TraceWarning);
    LoadedScene loaded("Map");
    ASSERT_EQ(loaded.Names(), (std::vector<std::string>{"Crate", "Floor", "Lamp", "Bare", "../Evil", ""}));
    const std::vector<Object*>& objects = loaded.scene->manager.pending;

    // Map pixels over the tile width, y flipped, one tile up.
    Object* crate = objects[0];
    EXPECT_EQ(TranslationOf(crate).x, 2.0f);
    EXPECT_EQ(TranslationOf(crate).y, -3.0f);
    EXPECT_EQ(crate->drawPriority, 3.0f) << "lower on the map draws later";
    Probe* probe = static_cast<Probe*>(crate->GetComponent("Probe"));
    EXPECT_EQ(probe->value, 9) << "the archetype's own component is changed";
    EXPECT_EQ(probe->text, "kept");
    EXPECT_EQ(crate->components.size(), 2u);

    EXPECT_EQ(objects[1]->drawPriority, -64.0f) << "a fixed layer stays";
    EXPECT_EQ(TranslationOf(objects[1]).y, -3.0f);

    EXPECT_EQ(TranslationOf(objects[2]).x, 2.5f) << "the archetype's translation is added";
    EXPECT_EQ(TranslationOf(objects[2]).y, -2.5f);
    EXPECT_EQ(objects[2]->drawPriority, 2.5f);

    Object* bare = objects[3];
    ASSERT_EQ(bare->components.size(), 2u) << "a new Probe, then a Transform to place it";
    EXPECT_EQ(static_cast<Probe*>(bare->components[0])->value, 4);
    EXPECT_TRUE(static_cast<Probe*>(bare->components[0])->readWithOwner);
    EXPECT_EQ(bare->components[1]->name, "Transform");
    EXPECT_EQ(TranslationOf(bare).x, 1.0f);
    EXPECT_EQ(TranslationOf(bare).y, 0.0f);

    EXPECT_NE(TranslationOf(objects[4]).x, -999.0f) << "an object the factory refused is still placed";
    EXPECT_NE(TranslationOf(objects[5]).x, -999.0f);

    std::string text = log.Text();
    EXPECT_NE(text.find("Failed to load component: \"Nope\" for object \"Bare\".\n"), std::string::npos);
    EXPECT_NE(text.find("[ObjectFactorySystem] Refused archetype name outside \"Data/Objects/\": \"../Evil\""),
              std::string::npos);
    EXPECT_NE(text.find("[ObjectFactorySystem] Failed to make object out of: \"\""), std::string::npos);
}

// Tile layers, with real sheets and meshes on the GPU.
class SceneTileImportTest : public R37::Testing::GpuFixture
{
protected:
    void SetUp() override
    {
        GpuFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        EngineCore& engine = EngineCore::GetInstance();
        meshes = engine.AddSystem(new AssetLibrarySystem<const Mesh>());
        sprites = engine.AddSystem(new AssetLibrarySystem<const SpriteSource>());
        unsigned char pixels[4 * 4 * 4] = {};
        std::filesystem::create_directories(folder.path + "/Assets/Sprites");
        for (const char* sheet : {"Ground", "Props"})
        {
            std::string base = folder.path + "/Assets/Sprites/" + sheet;
            stbi_write_png((base + ".png").c_str(), 4, 4, 4, pixels, 16);
            folder.Write(std::string("Assets/Sprites/") + sheet + ".json", R"({"Columns": 2, "Rows": 2})");
        }
        folder.Write("Data/Meshes/Mesh2x2.json", R"({"Columns": 2, "Rows": 2})");
    }
    void TearDown() override
    {
        auto& systems = EngineCore::GetInstance().systems;
        for (BaseSystem* system : {static_cast<BaseSystem*>(sprites), static_cast<BaseSystem*>(meshes)})
        {
            if (!system)
                continue;
            system->Exit();
            systems.erase(std::remove(systems.begin(), systems.end(), system), systems.end());
            delete system;
        }
        GpuFixture::TearDown();
    }

    AssetLibrarySystem<const Mesh>* meshes = nullptr;
    AssetLibrarySystem<const SpriteSource>* sprites = nullptr;
};

TEST_F(SceneTileImportTest, TileLayersBecomeRenderersInFileOrder)
{
    folder.Write("Data/Scenes/Map.json", R"({
        "tilesets": [{"firstgid": 1, "source": "../../maps/sets/Ground.tsx"},
                     {"firstgid": 5, "source": "Missing.tsx"},
                     {"firstgid": 9, "source": "../Props.tsx"},
                     {"firstgid": 13}],
        "layers": [{"name": "Ground", "data": [1, 2, 2147483657, 0], "width": 2, "height": 2},
                   {"name": "Prototype", "data": [1, 1, 1, 1], "width": 2, "height": 2},
                   {"name": "Walls", "data": [0, 1, 0, 0], "width": 2, "height": 2},
                   {"name": "Things", "objects": []},
                   {"name": "Water", "data": [9, 10, 11, 12], "width": 2, "height": 2},
                   {"name": "Torn", "data": [1, 2, 3], "width": 2, "height": 2}]})");
    LogCapture log(TraceWarning);
    LoadedScene loaded("Map");
    EXPECT_EQ(loaded.Names(),
              (std::vector<std::string>{"TilemapRender-Ground", "TilemapRender-Water", "TilemapCollider-Walls"}));
    EXPECT_NE(log.Text().find("[DeserializedScene] Layer \"Torn\" of \"Map\" holds fewer tiles than its size"),
              std::string::npos);

    Object* ground = loaded.Find("TilemapRender-Ground");
    Object* water = loaded.Find("TilemapRender-Water");
    ASSERT_TRUE(ground && water);
    EXPECT_EQ(ground->drawPriority, -1000.0f);
    EXPECT_EQ(water->drawPriority, -999.0f);
    ASSERT_EQ(ground->components.size(), 2u);
    EXPECT_EQ(ground->components[0]->name, "Transform");
    TilemapRenderer* layer = dynamic_cast<TilemapRenderer*>(ground->components[1]);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->width, 2);
    EXPECT_EQ(layer->height, 2);
    EXPECT_EQ(layer->tiles, (std::vector<int>{1, 2, 9, 0})) << "a flipped tile keeps its own frame";
    EXPECT_EQ(layer->pixelShader, 0u);
    ASSERT_EQ(layer->tilesets.size(), 2u) << "sets without a sheet or a source are left out";
    EXPECT_EQ(layer->tilesets[0].firstgid, 1);
    EXPECT_EQ(layer->tilesets[0].spriteSource, sprites->GetAsset("Ground.png"));
    EXPECT_EQ(layer->tilesets[0].mesh, meshes->GetAsset("Mesh2x2"));
    EXPECT_EQ(layer->tilesets[1].firstgid, 9);
    EXPECT_EQ(layer->tilesets[1].spriteSource, sprites->GetAsset("Props.png"));
    EXPECT_EQ(water->GetComponent<TilemapRenderer>()->pixelShader, D3d().motionPS) << "the water moves";
}
