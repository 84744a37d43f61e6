// The developer's chords through the raw key state: Ctrl cheats in their table order, each firing once per
// press, and the Shift scene loads and restart.
#include <functional>
#include <sstream>
#include <utility>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "editor/OrvelScene.h"
#include "editor/PaskScene.h"
#include "engine/BaseCollider.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Stream.h"
#include "engine/Transform.h"
#include "gameplay/ItemPickupEvent.h"
#include "tests/editor/EditorWorld.h"
#include "tests/support/ImGuiCapture.h"

using namespace R37;
using Testing::Ctrl;
using Testing::Shift;

namespace
{
using DeveloperCheats = Testing::EditorWorld;

TEST_F(DeveloperCheats, TheSixteenCtrlCheatsInTableOrder)
{
    // Each pair is a cheat's Ctrl key and its display name, listed in the order the cheat system
    // must hold them, because the loop below compares them by index.
    const std::pair<char, const char*> table[] = {
        {'T', "Transform Debug Draw"}, {'P', "Physics Debug Draw"}, {'C', "Collider Debug Draw"},
        {'O', "Open Object Manager"}, {'R', "Reload Scene & Reset ObjectFactory Cache"}, {'G', "Toggle ImGui"},
        {'E', "Force Error"}, {'I', "Add Resources"}, {'U', "Remove Resources"}, {'X', "Toggle Cursor"},
        {'F', "Toggle Fullscreen"}, {'J', "Save"}, {'K', "Load Save"}, {'L', "Clear Save"},
        {'V', "Skip Intro Cutscene"}, {'B', "Skip Outro Cutscene"}};
    // ASSERT rather than EXPECT, so that a short cheat list stops the test before the loop indexes
    // past its end.
    ASSERT_EQ(general->cheats.size(), std::size(table));
    for (size_t i = 0; i < std::size(table); ++i)
    {
        EXPECT_EQ(general->cheats[i].virtualKey, table[i].first) << i;
        EXPECT_EQ(general->cheats[i].name, table[i].second) << i;
    }
    // The scene names in registration order. Their position gives their Shift digit, and the
    // test-scene tests rely on it: Orvel is '1' and Vexa is '5'.
    const char* scenesInOrder[] = {"Orvel", "Pask", "Zandrel", "Hobrin", "Vexa"};
    ASSERT_EQ(sceneLoads->cheats.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(sceneLoads->cheats[i].sceneName, scenesInOrder[i]);
        // The key is the digit at the scene's position. For example, i = 2 gives '1' + 2 = '3',
        // which is Zandrel's key.
        EXPECT_EQ(sceneLoads->cheats[i].key, '1' + i);
    }
    // The editor lists the object window first, then its own demo window.
    ASSERT_EQ(editor->windows.size(), 2u);
    EXPECT_EQ(editor->windows[0].name, "Object Window");
    EXPECT_EQ(editor->windows[1].name, "Demo Window");
}

TEST_F(DeveloperCheats, FlagsFlipOncePerPressAndOnlyWithCtrl)
{
    struct Case
    {
        char key;
        // A reader rather than a copied value, so each check sees the flag as it stands after the
        // frames before it. The editor flags capture this, while the three debug-draw flags are
        // static and need nothing.
        std::function<bool()> flag;
    };
    const Case cases[] = {
        {'T', [] { return Transform::debugDraw; }},
        {'P', [] { return Physics::debugDraw; }},
        {'C', [] { return BaseCollider::debugDraw; }},
        {'O', [this] { return editor->windows[0].open; }},
        {'G', [this] { return editor->showMainWindow; }},
    };
    for (const Case& c : cases)
    {
        const bool before = c.flag();
        // The letter without Ctrl, then a frame with nothing down, so that the Ctrl press below
        // starts from released keys.
        Frame({c.key});
        Frame({});
        EXPECT_EQ(c.flag(), before) << c.key << " alone is no chord";
        // Ctrl goes down one frame before the letter, so the letter's own press is what the chord
        // sees.
        Frame({Ctrl});
        Frame({Ctrl, c.key});
        EXPECT_NE(c.flag(), before) << c.key;
        // The same chord held for two more frames is no new press, so the flag must not flip
        // again.
        Frame({Ctrl, c.key});
        Frame({Ctrl, c.key});
        EXPECT_NE(c.flag(), before) << c.key << " held fires once";
        // Releasing only the letter while Ctrl stays down makes the next frame a fresh press.
        Frame({Ctrl});
        Frame({Ctrl, c.key});
        EXPECT_EQ(c.flag(), before) << c.key << " pressed again flips back";
        // Every key is released, so the next case starts with nothing held.
        Frame({});
    }
}

TEST_F(DeveloperCheats, InventoryCheatsAddAHundredPerPressAndEmptyEveryItem)
{
    // The second item starts at 7, which shows that the cheat adds to a count rather than setting
    // it: 7 + 100 = 107.
    inventory->items[1].count = 7;
    int pickups = 0;
    struct PickupCounter : EventListener
    {
        // A null sender, as in EventLog, so every ItemPickupEvent sent while the counter lives is
        // counted.
        explicit PickupCounter(int& count) : count(count) { AddListener(nullptr, &PickupCounter::On); }
        void On(ItemPickupEvent*) { ++count; }
        int& count;
    } counter(pickups);

    Frame({Ctrl, 'I'});
    Frame({Ctrl, 'I'});
    EXPECT_EQ(inventory->items[0].count, 100);
    EXPECT_EQ(inventory->items[1].count, 107);
    Frame({Ctrl});
    Frame({Ctrl, 'I'});
    EXPECT_EQ(inventory->items[0].count, 200);
    // Two presses times two items make four pickup events.
    EXPECT_EQ(pickups, 4) << "one pickup an item a press";

    // U is up in the previous frame, so it fires here even though no release frame comes between
    // the two cheats.
    Frame({Ctrl, 'U'});
    EXPECT_EQ(inventory->items[0].count, 0);
    EXPECT_EQ(inventory->items[1].count, 0);
    EXPECT_EQ(inventory->items.size(), 2u) << "the items stay, at 0";
    EXPECT_EQ(pickups, 4) << "a loss is no pickup";
}

TEST_F(DeveloperCheats, SaveLoadAndClearTheGameSave)
{
    inventory->items[0].count = 12;
    // The save writes JSON in which "Inventory" is an array and each entry carries its "Count".
    Frame({Ctrl, 'J'});
    auto saved = nlohmann::json::parse(Testing::ReadFile(saves->gameSavePath));
    EXPECT_EQ(saved["Inventory"][0]["Count"], 12);

    // The count is changed after saving, so only a real load can bring back the 12.
    inventory->items[0].count = 50;
    Frame({Ctrl, 'K'});
    EXPECT_EQ(inventory->items[0].count, 12) << "loaded back";

    Frame({Ctrl, 'L'});
    EXPECT_EQ(inventory->items[0].count, 0);
    // After the clear, the save file holds JSON null and the in-memory count is zero.
    EXPECT_TRUE(nlohmann::json::parse(Testing::ReadFile(saves->gameSavePath)).is_null());
}

TEST_F(DeveloperCheats, CutsceneSkipsSendTheirEventsInOrder)
{
    Testing::EventLog log;
    // The log starts empty here, so it holds only what the two skips send.
    Frame({Ctrl, 'V'});
    // V is still held from the previous frame, so only B is a fresh press. The log therefore has
    // one intro event, followed by the two events of the outro skip.
    Frame({Ctrl, 'V', 'B'});
    EXPECT_EQ(log.names, (std::vector<std::string>{"IntroCutsceneEnd", "CutsceneEnd", "Goal5"}));
}

TEST_F(DeveloperCheats, ReloadForgetsArchetypesReloadsAssetsAndRestarts)
{
    folder.Write("Data/Meshes/Square.json", R"({"Columns": 1, "Rows": 1})");
    // The fixture runs in the temporary folder, so these relative Data paths are the files the
    // libraries and the factory read.
    folder.Write("Data/Objects/Thing.json", R"({"Object Name": "Thing"})");
    const Mesh* before = meshes->GetAsset("Square");
    ASSERT_NE(before, nullptr);
    // Only the factory's cached archetype matters here, so the object is deleted at once.
    delete factory->MakeObject("Thing");
    ASSERT_EQ(factory->archetypes.size(), 1u);
    // The file is rewritten with a different column count, so a fresh read can be told apart from
    // the cached asset.
    folder.Write("Data/Meshes/Square.json", R"({"Columns": 2, "Rows": 1})");

    // The scene pointer is kept to show that the reload restarts this scene rather than replacing
    // it.
    BaseScene* scene = Current();
    Frame({Ctrl, 'R'});
    EXPECT_TRUE(factory->archetypes.empty());
    const Mesh* after = meshes->GetAsset("Square");
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before) << "read again from its file";
    EXPECT_EQ(after->columns, 2);
    EXPECT_EQ(before->columns, 1) << "the old asset stays alive for the objects still using it";
    // The cheat only marks the scene. The next frame's scene update, which runs before the cheats,
    // performs the restart and clears the mark.
    EXPECT_TRUE(scene->restart);
    Frame({Ctrl});
    EXPECT_EQ(Current(), scene) << "restarted, not replaced";
    EXPECT_FALSE(scene->restart);
}

TEST_F(DeveloperCheats, ForceErrorWalksThreeErrorPaths)
{
    // Warnings and errors are captured, so the three failure messages can be searched for.
    Testing::LogCapture log(TraceWarning);
    Frame({Ctrl, 'E'});
    const std::string text = log.Text();
    EXPECT_THAT(text, testing::HasSubstr("Failed to load font at path \"garbageFile\""));
    EXPECT_THAT(text, testing::HasSubstr("Failed to load texture at path \"garbageFile\""));
    EXPECT_THAT(text, testing::HasSubstr("[ObjectFactorySystem] Failed to make object out of: \"garbageFile\""));
    // A failed lookup still leaves a cache entry under the asked-for name, with a null archetype.
    ASSERT_EQ(factory->archetypes.size(), 1u) << "the missing archetype was asked for";
    EXPECT_EQ(factory->archetypes[0].name, "garbageFile");
    EXPECT_EQ(factory->archetypes[0].archetype, nullptr);
}

TEST_F(DeveloperCheats, ShiftLoadsTheTestScenesAndRestarts)
{
    // A digit without Shift is no scene cheat, so the pending scene stays the current one.
    Frame({'1'});
    EXPECT_EQ(scenes->pending, Current()) << "1 alone loads nothing";

    // Scenes may print as they load. Capturing stdout keeps that text out of the test output.
    testing::internal::CaptureStdout();
    // Both digits are fresh in one frame. The later entry in the list, Pask, overwrites the
    // earlier one as the pending scene.
    Frame({Shift, '1', '2'});
    EXPECT_NE(dynamic_cast<PaskScene*>(scenes->pending), nullptr) << "the last of the frame wins";
    // The held keys fire nothing new. This frame's scene update switches to the pending Pask.
    Frame({Shift, '1', '2'});
    testing::internal::GetCapturedStdout();
    EXPECT_NE(dynamic_cast<PaskScene*>(Current()), nullptr);

    BaseScene* pask = Current();
    // Shift alone first, so R is a fresh press in the next frame.
    Frame({Shift});
    Frame({Shift, 'R'});
    EXPECT_TRUE(pask->restart);
    // R is still held, so the cheat does not mark the scene again, while the scene update performs
    // the restart and clears the mark.
    Frame({Shift, 'R'});
    EXPECT_EQ(Current(), pask);
    EXPECT_FALSE(pask->restart) << "held, it restarts once";
}

TEST_F(DeveloperCheats, StartupScenesTakeTheFirstCharacterAsTheKeyCode)
{
    Stream block;
    *block.Json() = nlohmann::json::parse(R"({"Scenes": [
        {"Name": "Meadow", "Key": "M"}, {"Name": "Keypad", "Key": "m"}, {"Name": "NoKey"},
        {"Key": "Q"}, {"Name": "Never", "Key": ""}]})");
    // The five registered scenes stay, and the readable entries follow them. Meadow and Keypad are
    // kept, and so is Never, whose key is present but empty. The entry without a key and the entry
    // without a name are skipped, giving 5 + 3 = 8.
    sceneLoads->Read(block);
    ASSERT_EQ(sceneLoads->cheats.size(), 8u) << "entries lacking a name or a key are skipped";
    EXPECT_EQ(sceneLoads->cheats[5].key, 'M');
    // The key is the first character's code as it stands, so 'm' stays 109 rather than becoming
    // 'M' (77).
    EXPECT_EQ(sceneLoads->cheats[6].key, 109) << "lower case keeps its own code";
    // An empty key string gives code 0.
    EXPECT_EQ(sceneLoads->cheats[7].key, 0);

    Frame({Shift, 'M'});
    ASSERT_NE(scenes->pending, Current());
    EXPECT_EQ(scenes->pending->name, "Meadow");
    // Key 0 is held for three frames, which also lets the pending Meadow load, but no frame can
    // ever select Never.
    for (int key = 0; key < 3; ++key)
        Frame({Shift, 0});
    EXPECT_NE(Current()->name, "Never") << "code 0 never fires";
}

TEST_F(DeveloperCheats, InspectorButtonsRunTheCheatsAndRowsHoldFour)
{
    // CaptureImGuiText returns the text the inspector drew, so the button labels can be searched.
    std::string generalText = Testing::CaptureImGuiText([this] { general->DrawImGui(); });
    EXPECT_THAT(generalText, testing::HasSubstr("Toggle ImGui"));
    EXPECT_THAT(generalText, testing::HasSubstr("Skip Outro Cutscene"));

    // Five scene buttons: four on the first row, the fifth alone.
    std::string sceneText = Testing::CaptureImGuiText([this] { sceneLoads->DrawImGui(); });
    // Only non-empty lines are kept, so each one is a row of buttons.
    std::vector<std::string> lines;
    std::stringstream stream(sceneText);
    for (std::string line; std::getline(stream, line);)
        if (!line.empty())
            lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u) << sceneText;
    // Hobrin is the fourth scene, which closes the first row.
    EXPECT_THAT(lines[0], testing::HasSubstr("Hobrin"));
    EXPECT_THAT(lines[1], testing::HasSubstr("Vexa"));

    // The editor's inspector lists the registered windows by name.
    std::string editorText = Testing::CaptureImGuiText([this] { editor->DrawImGui(); });
    EXPECT_THAT(editorText, testing::HasSubstr("Registered ImGui Windows"));
    EXPECT_THAT(editorText, testing::HasSubstr("Object Window"));
}
}
