// GroundType: the ground-type file, and the kind of ground read from the tile under the walker in the
// "Ground" layer of its own object manager, reported only when it changes.
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/graphics/SpriteSource.h"
#include "engine/graphics/TilemapRenderer.h"
#include "gameplay/GroundType.h"
#include "tests/gameplay/BehaviorWorld.h"
#include "tests/support/LogCapture.h"

using namespace R37;
using R37::Testing::LogCapture;
using R37::Testing::ReadJson;
using R37::Testing::WriteJson;

namespace
{
using Types = std::map<std::string, std::map<unsigned int, GroundType::Type>>;

class GroundTypeTest : public R37::Testing::BehaviorWorld
{
protected:
    // A 3 x 2 ground layer centred on the origin's tile: grass, flowers, path / nothing, stairs, plain grass.
    void PlaceGround()
    {
        // Tiles run row by row, three to a row. By the walker steps, (0,0), (1,0) and (2,0) hold
        // 1, 9 and 17, and (0,-1), (1,-1) and (2,-1) hold 0, 18 and 2.
        auto* layer = new TilemapRenderer();
        layer->width = 3;
        layer->height = 2;
        layer->tiles = {1, 9, 17, 0, 18, 2};
        // Each tileset is given its first tile number. So 1, 9 and 2 are Grass.png indices 0, 8
        // and 1, while 17 and 18 are Path.png indices 0 and 1. A 0 means no tile.
        layer->tilesets = {{1, &grass, nullptr}, {17, &path, nullptr}};
        // The name ends in "-Ground", the layer the walker's tile is read from.
        Place("TilemapRender-Ground", {layer});
    }

    GroundType* PlaceWalker(Vec2 at)
    {
        // The file is rewritten on each call, and types are looked up by sheet file name and tile
        // index within it.
        folder.Write("Data/Ground.json", R"({"Files": [
            {"Filename": "Grass.png", "Tiles": [{"Index": 0, "Type": "Grass"}, {"Index": 8, "Type": "Flower"}]},
            {"Filename": "Path.png", "Tiles": [{"Index": 0, "Type": "Dirt"}, {"Index": 1, "Type": "Stairs"}]}]})");
        auto* ground = new GroundType();
        ReadJson(*ground, R"({"Ground Type Info": "Data/Ground.json"})");
        Place("Walker", {ground}, at);
        return ground;
    }

    // The layers store these sources' addresses, so they live in the fixture for the whole test.
    SpriteSource grass{"Grass.png"};
    SpriteSource path{"Path.png"};
};
}

TEST_F(GroundTypeTest, NamesConvertBothWaysInAnyLetterCase)
{
    struct Case
    {
        const char* text;
        GroundType::Type type;
    } cases[] = {
        {"stone", GroundType::Stone}, {"STONE", GroundType::Stone}, {"Stone", GroundType::Stone},
        {"dIrT", GroundType::Dirt},   {"Flower", GroundType::Flower}, {"grass", GroundType::Grass},
        {"Stairs", GroundType::Stairs}, {"Invalid", GroundType::Invalid}, {"Mud", GroundType::Invalid},
        {"", GroundType::Invalid},    {"Stone ", GroundType::Invalid},
    };
    // Matching ignores letter case but not spacing. "Stone " with its trailing space, "Mud" and
    // the empty string all give Invalid.
    for (const Case& c : cases)
        EXPECT_EQ(GroundType::StringToGroundType(c.text), c.type) << c.text;
    // The enum values 0 to 5 run Invalid, Dirt, Flower, Grass, Stairs, Stone, and each converts
    // back to its capitalised name.
    const char* names[] = {"Invalid", "Dirt", "Flower", "Grass", "Stairs", "Stone"};
    for (int type = 0; type < 6; ++type)
        EXPECT_EQ(GroundType::GroundTypeToString(static_cast<GroundType::Type>(type)), names[type]);
}

TEST_F(GroundTypeTest, TheFileTypesEachSheetsTilesAndTheFirstEntryCounts)
{
    // Index 8 is typed twice and the first, FLOWER, wins. Lava is kept as Invalid at 9, and the
    // entry without an index leaves the map as it was. The second Grass.png entry's index 1 is not
    // read at all.
    folder.Write("Data/Ground.json", R"({"Files": [
        {"Filename": "Grass.png", "Tiles": [{"Index": 0, "Type": "grass"}, {"Index": 8, "Type": "FLOWER"},
                                            {"Index": 8, "Type": "Stone"}, {"Type": "Dirt"},
                                            {"Index": 9, "Type": "Lava"}]},
        {"Filename": "Path.png", "Tiles": [{"Index": 0, "Type": "Dirt"}, {"Index": 1, "Type": "stairs"}]},
        {"Filename": "Grass.png", "Tiles": [{"Index": 1, "Type": "Stone"}]}]})");
    folder.Write("Data/Broken.json", R"({"Files": [)");
    struct Case
    {
        const char* path;
        Types expected;
        std::string log;
    } cases[] = {
        {"Data/Ground.json",
         {{"Grass.png", {{0, GroundType::Grass}, {8, GroundType::Flower}, {9, GroundType::Invalid}}},
          {"Path.png", {{0, GroundType::Dirt}, {1, GroundType::Stairs}}}},
         ""},
        {"Data/Missing.json", {}, "[Stream] Failed to open \"Data/Missing.json\".\n"},
        {"Data/Broken.json", {}, "[Stream] Incorrect json format, failed to open \"Data/Broken.json\".\n"},
    };
    // Each case starts a fresh component. A missing or broken file leaves the map empty and logs
    // one Stream line.
    for (const Case& c : cases)
    {
        GroundType ground;
        ground.groundTypeInfo = c.path;
        LogCapture log;
        ground.Initialize();
        EXPECT_EQ(ground.tileTypes, c.expected) << c.path;
        EXPECT_EQ(log.Text(), c.log);
    }

    GroundType ground;
    ReadJson(ground, R"({"Ground Type Info": "Data/Ground.json"})");
    // Only the file path is written; the types read from it are not.
    EXPECT_EQ(WriteJson(ground), nlohmann::json({{"Ground Type Info", "Data/Ground.json"}}));
    ground.Initialize();
    ground.currentType = GroundType::Stone;
    ground.enabled = false;
    // The clone copies the read types and the current type, but it starts enabled even though the
    // original was disabled.
    std::unique_ptr<GroundType> copy(static_cast<GroundType*>(ground.Clone()));
    EXPECT_EQ(copy->tileTypes, ground.tileTypes);
    EXPECT_EQ(copy->currentType, GroundType::Stone);
    EXPECT_TRUE(copy->enabled);
    EXPECT_EQ(copy->name, "GroundType");
}

TEST_F(GroundTypeTest, AChangeOfGroundUnderTheWalkerIsReportedOnce)
{
    PlaceGround();
    GroundType* ground = PlaceWalker(Vec2{});
    Transform* transform = ground->GetOwner()->GetComponent<Transform>();
    struct Step
    {
        Vec2 at;
        GroundType::Type type;
        const char* log; // null: nothing reported
    } steps[] = {
        {{0.0f, 0.0f}, GroundType::Grass, nullptr},    // starting on grass reports nothing
        {{1.0f, 0.0f}, GroundType::Flower, "Flower"},
        {{1.3f, 0.4f}, GroundType::Flower, nullptr},   // the same kind again
        {{2.0f, 0.0f}, GroundType::Dirt, "Dirt"},
        {{1.0f, -1.0f}, GroundType::Stairs, "Stairs"},
        {{0.0f, -1.0f}, GroundType::Invalid, "Invalid"}, // no tile there
        {{2.0f, -1.0f}, GroundType::Invalid, nullptr},   // a grass tile the file does not list
        {{9.0f, 9.0f}, GroundType::Invalid, nullptr},    // off the layer
        {{0.0f, 0.0f}, GroundType::Grass, "Grass"},
    };
    // Each frame reads the tile under the walker, and a line is logged only when the type differs
    // from the last one. So (1.3, 0.4) on the same flower tile, and (9, 9) off the layer after an
    // Invalid tile, both stay silent.
    for (const Step& step : steps)
    {
        transform->translation = step.at;
        LogCapture log;
        Frame(0.0f);
        EXPECT_EQ(ground->currentType, step.type) << step.at.x << ", " << step.at.y;
        EXPECT_EQ(log.Text(), step.log ? "[GroundType] Standing on \"" + std::string(step.log) + "\"\n" : "")
            << step.at.x << ", " << step.at.y;
    }

    // Only the walker's own manager is searched, and only its started objects.
    GroundType loose;
    // A component on no object finds no layer and answers Invalid.
    EXPECT_EQ(loose.GetCurrentGroundType(), GroundType::Invalid);
    Manager().FindObject("TilemapRender-Ground")->Destroy();
    Frame(0.0f);
    EXPECT_EQ(ground->GetCurrentGroundType(), GroundType::Invalid);
    PlaceGround(); // pending until the next frame
    EXPECT_EQ(ground->GetCurrentGroundType(), GroundType::Invalid);
    // Once this frame starts the new layer, the grass at the origin is found again.
    Frame(0.0f);
    EXPECT_EQ(ground->GetCurrentGroundType(), GroundType::Grass);
}
