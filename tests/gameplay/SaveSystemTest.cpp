// Saves and event memory: the game save round trip through a private per-user folder, the event memory
// with its banned list, the pause in recording after a clear, broken and missing files, replacement that
// never leaves a half-written save, the player's position and the settings save.
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/BaseScene.h"
#include "engine/ControllerInputSystem.h"
#include "engine/EngineCore.h"
#include "engine/EventListener.h"
#include "engine/EventSystem.h"
#include "engine/GenericEvent.h"
#include "engine/Object.h"
#include "engine/PlatformSystem.h"
#include "engine/SceneSystem.h"
#include "engine/Transform.h"
#include "engine/audio/WwiseAudio.h"
#include "engine/graphics/GraphicsSystem.h"
#include "gameplay/ResourceInventorySystem.h"
#include "gameplay/SaveSystem.h"
#include "tests/gameplay/InventoryTesting.h"
#include "tests/support/ImGuiCapture.h"
#include "tests/support/LogCapture.h"
#include "platform/RegularFile.h"
#include "platform/SoundEngine.h"
#include "tests/support/TempFolder.h"
#include "tests/support/VirtualPad.h"

using namespace R37;
using nlohmann::json;
using R37::Testing::CaptureImGuiText;
using R37::Testing::LogCapture;
using R37::Testing::PickupRecorder;
using R37::Testing::ReadBlock;
using R37::Testing::ReadFile;
using R37::Testing::TempFolder;
using R37::Testing::VirtualPad;
using Pickups = std::vector<std::pair<std::string, int>>;

namespace
{
class EmptyScene : public BaseScene
{
public:
    EmptyScene() : BaseScene("Empty") {}
};

// Clears the save from inside the delivery of one named event, like the clear-save behaviour.
class Clearer : public EventListener
{
public:
    Clearer() { AddListener(nullptr, &Clearer::OnEvent); }
    void OnEvent(GenericEvent* event)
    {
        if (event->name == "NewGame")
            EngineCore::GetInstance().GetSystem<SaveSystem>()->ClearSave();
    }
};

class SaveSystemTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EngineCore& engine = EngineCore::GetInstance();
        previousFolder = engine.dataFolder;
        engine.dataFolder = folder.path + "/";
        // The start-up order: window, graphics, scenes, inventory, then saves.
        engine.AddSystem<EventSystem>();
        controller = engine.AddSystem<ControllerInputSystem>();
        platform = engine.AddSystem<PlatformSystem>();
        graphics = engine.AddSystem<GraphicsSystem>();
        audio = engine.AddSystem<WwiseAudio>();
        scenes = engine.AddSystem<SceneSystem>();
        inventory = engine.AddSystem<ResourceInventorySystem>();
        ReadBlock(*inventory, R"({"Item Types": [{"Name": "Wood"}, {"Name": "Stone"}, {"Name": "Berry"}]})");
        saves = engine.AddSystem<SaveSystem>();
    }
    void TearDown() override
    {
        recorder.reset();
        StopEngine();
        EngineCore::GetInstance().dataFolder = previousFolder;
    }
    void StopEngine()
    {
        // The sound system never started here, so its shutdown would only report that.
        EngineCore& engine = EngineCore::GetInstance();
        auto found = std::find(engine.systems.begin(), engine.systems.end(), audio);
        if (found != engine.systems.end())
        {
            engine.systems.erase(found);
            delete audio;
        }
        engine.Exit();
    }

    void Send(const std::string& name)
    {
        GenericEvent event(name);
        EngineCore::GetInstance().GetSystem<EventSystem>()->Send(&event);
    }
    json GameSave() const { return json::parse(ReadFile(saves->gameSavePath)); }
    std::vector<int> Counts() const
    {
        std::vector<int> counts;
        for (const InventoryItem& item : inventory->items)
            counts.push_back(item.count);
        return counts;
    }
    // A current scene holding a "Player" at the given place.
    void PlacePlayer(Vec2 at)
    {
        if (!scenes->current)
            scenes->current = scenes->pending = new EmptyScene();
        Object* player = new Object("Player");
        Transform* transform = new Transform();
        transform->translation = at;
        player->AddComponent(transform);
        scenes->current->manager.objects.push_back(player);
    }
    std::vector<std::string> FolderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempFolder folder;
    std::string previousFolder;
    VirtualPad pad;
    ControllerInputSystem* controller = nullptr;
    WwiseAudio* audio = nullptr;
    PlatformSystem* platform = nullptr;
    GraphicsSystem* graphics = nullptr;
    SceneSystem* scenes = nullptr;
    ResourceInventorySystem* inventory = nullptr;
    SaveSystem* saves = nullptr;
    std::unique_ptr<PickupRecorder> recorder;
};
}

TEST_F(SaveSystemTest, PathsAreBuiltInThePerUserFolder)
{
    EXPECT_EQ(saves->gameSavePath, folder.path + "/GameSave.json");
    EXPECT_EQ(saves->settingsSavePath, folder.path + "/SettingsSave.json");
}

TEST_F(SaveSystemTest, GameSaveRoundTripsInventoryEventsAndPosition)
{
    saves->Initialize(); // first run: nothing to load
    inventory->AddItem("wood", 7);
    inventory->AddItem("berry", -2);
    Send("Zeta");
    Send("Alpha");
    Send("Alpha");
    saves->playerPosition = Vec2{2.5f, -4.0f};
    saves->SaveGame();

    // Every item in list order, zero counts included; events sorted and unique; two-space indent.
    EXPECT_EQ(GameSave(), json::parse(R"({
        "Inventory": [{"Name": "WOOD", "Count": 7}, {"Name": "STONE", "Count": 0},
                      {"Name": "BERRY", "Count": -2}],
        "Events": ["Alpha", "Zeta"],
        "Player Position": [2.5, -4.0]})"));
    std::string text = ReadFile(saves->gameSavePath);
    EXPECT_EQ(text.substr(0, 4), "{\n  ");
    EXPECT_NE(text.back(), '\n');

    // Change everything, then load: the save's content replaces it, gains announced again.
    inventory->AddItem("STONE", 5);
    Send("Other");
    saves->playerPosition = Vec2{9.0f, 9.0f};
    saves->savePresent = false;
    recorder = std::make_unique<PickupRecorder>();
    saves->LoadGame();
    saves->LoadGame(); // twice is the same as once: counts are zeroed first
    EXPECT_EQ(Counts(), (std::vector<int>{7, 0, -2}));
    // Zeroing brings the berry debt back up with an announced gain; loading it again lowers it silently.
    EXPECT_EQ(recorder->pickups, (Pickups{{"BERRY", 2}, {"WOOD", 7}, {"BERRY", 2}, {"WOOD", 7}}));
    EXPECT_EQ(saves->occurredEvents, (std::set<std::string>{"Alpha", "Zeta"}));
    EXPECT_FALSE(saves->HasEventOccurred("Other"));
    EXPECT_FLOAT_EQ(saves->playerPosition.x, 2.5f);
    EXPECT_FLOAT_EQ(saves->playerPosition.y, -4.0f);
    EXPECT_TRUE(saves->savePresent);
}

TEST_F(SaveSystemTest, LoadingAppliesEachInventoryElementAsItsRulesSay)
{
    folder.Write("GameSave.json", R"({"Inventory": [
        {"Name": "stone", "Count": 4},
        {"Name": "WOOD", "Count": 0},
        {"Name": "Plank", "Count": 9},
        {"Name": "BERRY", "Count": -3},
        {"Count": 2},
        {"Name": "STONE", "Count": 1}], "Events": []})");
    inventory->AddItem("WOOD", 5);
    recorder = std::make_unique<PickupRecorder>();
    saves->LoadGame();
    EXPECT_EQ(Counts(), (std::vector<int>{0, 5, -3}));
    EXPECT_EQ(recorder->pickups, (Pickups{{"STONE", 4}, {"STONE", 1}}));
    EXPECT_FALSE(saves->savePresent); // no position in the file
}

TEST_F(SaveSystemTest, PositionIsWrittenUnlessItIsExactlyTheOrigin)
{
    struct Case
    {
        Vec2 position;
        bool written;
    };
    // A player standing on an axis keeps its place; only (0, 0) means "no position".
    const Case cases[] = {{{3, 4}, true},  {{-1, 0.5f}, true}, {{3, 0}, true},
                          {{0, -5}, true}, {{0, 0}, false},    {{-0.0f, 0}, false}};
    for (const Case& c : cases)
    {
        saves->playerPosition = c.position;
        saves->SaveGame();
        const json save = GameSave();
        EXPECT_EQ(save.contains("Player Position"), c.written) << c.position.x << "," << c.position.y;
        saves->savePresent = false;
        saves->LoadGame();
        EXPECT_EQ(saves->playerPosition.x, c.written ? c.position.x : 0.0f) << c.position.x << "," << c.position.y;
        EXPECT_EQ(saves->playerPosition.y, c.written ? c.position.y : 0.0f) << c.position.x << "," << c.position.y;
        // Loaded without a position, no save is present until the player is seen.
        EXPECT_EQ(saves->savePresent, c.written) << c.position.x << "," << c.position.y;
    }
}

TEST_F(SaveSystemTest, BannedNamesAreNeverRecordedAndNamesAreCaseSensitive)
{
    ReadBlock(*saves, R"({"Banned Events": ["Pause", "Unpause"]})");
    saves->Initialize();
    for (const char* name : {"Pause", "pause", "Unpause", "DoorOpened"})
        Send(name);
    EXPECT_FALSE(saves->HasEventOccurred("Pause")); // even right after it was sent
    EXPECT_FALSE(saves->HasEventOccurred("Unpause"));
    EXPECT_TRUE(saves->HasEventOccurred("pause"));
    EXPECT_TRUE(saves->HasEventOccurred("DoorOpened"));
    EXPECT_FALSE(saves->HasEventOccurred("dooropened"));

    // A banned list of the wrong type is logged and leaves the set as it was.
    LogCapture log(TraceWarning);
    ReadBlock(*saves, R"({"Banned Events": ["Fine", 3]})");
    EXPECT_EQ(saves->bannedEvents, (std::set<std::string>{"Pause", "Unpause"}));
    EXPECT_NE(log.Text().find("[Stream] Failed to read in variable \"Banned Events\""), std::string::npos);

    std::string text = CaptureImGuiText([&] { saves->DrawImGui(); });
    EXPECT_NE(text.find("Banned Events:"), std::string::npos) << text;
    EXPECT_NE(text.find(" 1. Pause"), std::string::npos) << text;
    EXPECT_NE(text.find(" 2. Unpause"), std::string::npos) << text;
    EXPECT_NE(text.find("Save Present"), std::string::npos) << text;
}

TEST_F(SaveSystemTest, AfterAClearNothingIsRecordedUntilTheNextUpdateWhichOnlyEndsThePause)
{
    // The clearing handler runs before and after the save system's own: either way the event that
    // caused the clear is not remembered.
    for (bool clearerFirst : {true, false})
    {
        std::unique_ptr<Clearer> clearer;
        if (clearerFirst)
            clearer = std::make_unique<Clearer>();
        saves->Initialize();
        if (!clearerFirst)
            clearer = std::make_unique<Clearer>();
        PlacePlayer(Vec2{6, 7});
        inventory->AddItem("Wood", 3);
        Send("Earlier");
        saves->Update(0.0f);
        ASSERT_TRUE(saves->savePresent);

        Send("NewGame");
        Send("SameFrame");
        EXPECT_TRUE(saves->occurredEvents.empty()) << clearerFirst;
        EXPECT_EQ(Counts(), (std::vector<int>{0, 0, 0}));
        EXPECT_EQ(saves->playerPosition.x, 0.0f);
        EXPECT_FALSE(saves->savePresent);
        EXPECT_TRUE(GameSave().is_null());

        // The next update only ends the pause: the player is not looked at in that frame.
        saves->Update(0.0f);
        EXPECT_FALSE(saves->savePresent);
        EXPECT_EQ(saves->playerPosition.x, 0.0f);
        Send("Later");
        EXPECT_EQ(saves->occurredEvents, (std::set<std::string>{"Later"}));
        saves->Update(0.0f);
        EXPECT_TRUE(saves->savePresent);
        EXPECT_EQ(saves->playerPosition.x, 6.0f);

        // Reset for the second round.
        EngineCore::GetInstance().GetSystem<EventSystem>()->RemoveListener(saves);
        scenes->Exit();
        saves->occurredEvents.clear();
    }
}

TEST_F(SaveSystemTest, ALoadedClearedSaveIsEmptyAndAnExitAfterAClearWritesZeroes)
{
    saves->Initialize();
    inventory->AddItem("Stone", 2);
    saves->ClearSave();
    saves->playerPosition = Vec2{1, 1};
    saves->savePresent = true;
    Send("Ignored");
    saves->LoadGame();
    EXPECT_EQ(Counts(), (std::vector<int>{0, 0, 0}));
    EXPECT_TRUE(saves->occurredEvents.empty());
    EXPECT_EQ(saves->playerPosition.x, 0.0f);
    EXPECT_TRUE(saves->savePresent); // a load never clears the flag

    saves->ClearSave();
    saves->Exit();
    EXPECT_EQ(GameSave(), json::parse(R"({
        "Inventory": [{"Name": "WOOD", "Count": 0}, {"Name": "STONE", "Count": 0}, {"Name": "BERRY", "Count": 0}],
        "Events": []})"));
}

TEST_F(SaveSystemTest, BrokenOrMissingSavesAreLoggedLoadAsEmptyAndAnUnreadableOneIsMovedAside)
{
    struct Case
    {
        const char* label;
        const char* text; // null: no file
        const char* logged;
        bool movedAside; // unreadable: kept beside the save, out of the next save's way
    };
    const Case cases[] = {
        {"missing", nullptr, "[Stream] Failed to open \"", false},
        {"cut short", "{\"Inventory\": [{\"Name\": \"WOOD\", \"Count\": 4}], \"Events\": [\"Al", "Incorrect json format",
         true},
        {"a stray comma", R"({"Inventory": [{"Name": "WOOD", "Count": 4},], "Events": ["Alpha"]})",
         "Incorrect json format", true},
        {"empty", "", "Incorrect json format", true},
        {"wrong types", R"({"Inventory": 3, "Events": "Alpha", "Player Position": "here"})",
         "[Stream] Failed to read in variable \"Events\"", false},
        {"not an object", "[1, 2, 3]", nullptr, false},
    };
    const std::string aside = saves->gameSavePath + ".unreadable";
    for (const Case& c : cases)
    {
        std::filesystem::remove(saves->gameSavePath);
        // An older set-aside file is replaced by the newer unreadable save.
        folder.Write("GameSave.json.unreadable", "older");
        if (c.text)
            folder.Write("GameSave.json", c.text);
        inventory->items[0].count = 5;
        saves->occurredEvents = {"Stale"};
        saves->playerPosition = Vec2{1, 2};

        LogCapture log(TraceWarning);
        saves->LoadGame();
        if (c.logged)
        {
            EXPECT_NE(log.Text().find(c.logged), std::string::npos) << c.label << ": " << log.Text();
        }
        EXPECT_EQ(Counts(), (std::vector<int>{0, 0, 0})) << c.label;
        EXPECT_TRUE(saves->occurredEvents.empty()) << c.label;
        EXPECT_EQ(saves->playerPosition.x, 0.0f) << c.label;
        const std::string movedLine = "[SaveSystem] Could not read \"" + saves->gameSavePath + "\"; moved it to \"" +
                                      aside + "\".\n";
        EXPECT_EQ(log.Text().find(movedLine) != std::string::npos, c.movedAside) << c.label << ": " << log.Text();
        if (c.movedAside)
        {
            EXPECT_FALSE(std::filesystem::exists(saves->gameSavePath)) << c.label;
            EXPECT_EQ(ReadFile(aside), c.text) << c.label;
        }
        else
        {
            // A readable file is left where it is, whatever it holds.
            EXPECT_EQ(std::filesystem::exists(saves->gameSavePath), c.text != nullptr) << c.label;
            if (c.text)
            {
                EXPECT_EQ(ReadFile(saves->gameSavePath), c.text) << c.label;
            }
            EXPECT_EQ(ReadFile(aside), "older") << c.label;
        }
    }
    // The level-3 line is shown at the default threshold.
    folder.Write("GameSave.json", "{,");
    {
        LogCapture log(TraceError);
        saves->LoadGame();
        EXPECT_NE(log.Text().find("moved it to \"" + aside + "\""), std::string::npos) << log.Text();
    }
    // The game goes on: the exit's save writes a whole new file and leaves the unreadable one alone.
    saves->Initialize();
    Send("Fresh");
    saves->SaveGame();
    EXPECT_EQ(GameSave()["Events"], json::parse(R"(["Fresh"])"));
    EXPECT_EQ(ReadFile(aside), "{,");
}

TEST_F(SaveSystemTest, AnUnreadableSettingsSaveIsMovedAsideBeforeTheExitWritesANewOne)
{
    const std::string broken = R"({"Master": 40, "Fullscreen": false,})";
    folder.Write("SettingsSave.json", broken);
    {
        LogCapture log(TraceError);
        saves->Initialize();
        EXPECT_NE(log.Text().find("[SaveSystem] Could not read \"" + saves->settingsSavePath + "\"; moved it to \"" +
                                  saves->settingsSavePath + ".unreadable\".\n"),
                  std::string::npos)
            << log.Text();
    }
    saves->Exit();
    EXPECT_EQ(ReadFile(saves->settingsSavePath + ".unreadable"), broken);
    EXPECT_TRUE(json::parse(ReadFile(saves->settingsSavePath)).is_object());
}

// A sparse save claiming 8 TB used to abort every start before it could be moved aside. Over the
// saves' size limit it is refused unread, set aside like an unreadable one, and the game goes on.
TEST_F(SaveSystemTest, AnOversizedSaveIsRefusedUnreadAndMovedAside)
{
    const off_t huge = off_t(8) << 40;
    for (const char* name : {"GameSave.json", "SettingsSave.json"})
        ASSERT_EQ(::truncate(folder.Write(name, "").c_str(), huge), 0) << name;
    {
        LogCapture log(TraceWarning);
        saves->Initialize();
        for (const std::string& path : {saves->gameSavePath, saves->settingsSavePath})
        {
            EXPECT_NE(log.Text().find("[Stream] Failed to open \"" + path + "\": larger than " +
                                      std::to_string(Platform::kMaxSaveFileBytes) + " bytes.\n"),
                      std::string::npos)
                << log.Text();
            EXPECT_NE(log.Text().find("[SaveSystem] Could not read \"" + path + "\"; moved it to \"" + path +
                                      ".unreadable\".\n"),
                      std::string::npos)
                << log.Text();
            EXPECT_EQ(std::filesystem::file_size(path + ".unreadable"), uintmax_t(huge));
        }
    }
    EXPECT_EQ(Counts(), (std::vector<int>{0, 0, 0}));
    saves->Exit();
    EXPECT_TRUE(GameSave().is_object());
    EXPECT_TRUE(json::parse(ReadFile(saves->settingsSavePath)).is_object());
}

TEST_F(SaveSystemTest, AnEventsEntryOfTheWrongTypeIsSkippedAndLoggedTheRestAreKept)
{
    folder.Write("GameSave.json", R"({"Events": ["Alpha", 7, null, ["Nested"], "Beta", {"x": 1}, "Gamma"]})");
    LogCapture log(TraceWarning);
    saves->LoadGame();
    EXPECT_EQ(saves->occurredEvents, (std::set<std::string>{"Alpha", "Beta", "Gamma"}));
    for (const char* index : {"entry 1 ", "entry 2 ", "entry 3 ", "entry 5 "})
    {
        EXPECT_NE(log.Text().find(std::string("[SaveSystem] Skipped ") + index + "of \"Events\""), std::string::npos)
            << index << log.Text();
    }
    EXPECT_EQ(log.Text().find("entry 0 "), std::string::npos) << log.Text();
    // A readable file with a bad entry is not moved aside.
    EXPECT_TRUE(std::filesystem::exists(saves->gameSavePath));
}

TEST_F(SaveSystemTest, AFailedWriteKeepsThePreviousSaveWhole)
{
    saves->Initialize();
    inventory->AddItem("Wood", 3);
    saves->SaveGame();
    const std::string previous = ReadFile(saves->gameSavePath);
    inventory->AddItem("Wood", 40);
    Send(std::string(300, 'E')); // the new save outgrows the file size limit below

    // A disk that fills up in the middle of the write: no file may grow beyond 256 bytes.
    struct rlimit saved = {};
    getrlimit(RLIMIT_FSIZE, &saved);
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 256;
    LogCapture log(TraceWarning);
    setrlimit(RLIMIT_FSIZE, &small);
    saves->SaveGame();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_NE(log.Text().find("[SaveSystem] Failed to write \"" + saves->gameSavePath + "\""), std::string::npos)
        << log.Text();
    EXPECT_EQ(ReadFile(saves->gameSavePath), previous);

    // A save that cannot be put in place at all (its name is taken by a folder) fails the same way.
    std::filesystem::remove(saves->settingsSavePath);
    std::filesystem::create_directory(saves->settingsSavePath);
    {
        LogCapture refused(TraceWarning);
        saves->SaveSettings();
        EXPECT_NE(refused.Text().find("[SaveSystem] Failed to write"), std::string::npos);
    }
    EXPECT_TRUE(std::filesystem::is_directory(saves->settingsSavePath));

    // No temporary file is left behind, and a good write replaces the file whole.
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"GameSave.json", "SettingsSave.json"}));
    saves->SaveGame();
    EXPECT_EQ(GameSave()["Inventory"][0]["Count"], 43);
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"GameSave.json", "SettingsSave.json"}));
}

TEST_F(SaveSystemTest, UpdateCopiesTheFirstPlayersWorldPosition)
{
    saves->Update(0.0f); // no scene: nothing changes
    EXPECT_FALSE(saves->savePresent);

    PlacePlayer(Vec2{4, -2});
    Object* parent = new Object("Island");
    Transform* parentTransform = new Transform();
    parentTransform->translation = Vec2{10, 10};
    parent->AddComponent(parentTransform);
    scenes->current->manager.objects.push_back(parent);
    scenes->current->manager.objects[0]->parent = parent; // the player stands on a moving island
    parent->children.push_back(scenes->current->manager.objects[0]);

    saves->Update(0.0f);
    EXPECT_FLOAT_EQ(saves->playerPosition.x, 14.0f);
    EXPECT_FLOAT_EQ(saves->playerPosition.y, 8.0f);
    EXPECT_TRUE(saves->savePresent);

    // A player without a transform still marks a save as present and keeps the last position.
    scenes->Exit();
    scenes->current = scenes->pending = new EmptyScene();
    scenes->current->manager.objects.push_back(new Object("Player"));
    saves->savePresent = false;
    saves->Update(0.0f);
    EXPECT_TRUE(saves->savePresent);
    EXPECT_FLOAT_EQ(saves->playerPosition.x, 14.0f);
}

TEST_F(SaveSystemTest, SettingsRoundTripAndAbsentKeysLeaveSettingsAlone)
{
    platform->SetFullscreen(true);
    graphics->d3d.shaderMotion = false;
    controller->vibrationEnabled = false;
    audio->volume = 42.0f;
    saves->SaveSettings();
    EXPECT_EQ(json::parse(ReadFile(saves->settingsSavePath)), json::parse(R"({
        "Master": 42.0, "SFX": 42.0, "Ambience": 42.0,
        "Fullscreen": true, "Vibration": false, "Shader Motion": false})"));

    // Saved while the window has no focus: the volume set aside, not the mute's 0.
    audio->isFocused = false;
    audio->savedVolume = 64.0f;
    audio->volume = 0.0f;
    saves->SaveSettings();
    json unfocused = json::parse(ReadFile(saves->settingsSavePath));
    EXPECT_EQ(unfocused["Master"], 64.0);
    EXPECT_EQ(unfocused["SFX"], 64.0);
    EXPECT_EQ(unfocused["Ambience"], 64.0);

    folder.Write("SettingsSave.json", R"({"Master": 30, "Ambience": 55, "Fullscreen": false,
                                         "Vibration": true, "Shader Motion": true})");
    saves->LoadSettings();
    EXPECT_EQ(audio->volume, 55.0f); // the last of the three present wins
    EXPECT_FALSE(platform->isFullscreen);
    EXPECT_TRUE(controller->vibrationEnabled);
    EXPECT_TRUE(graphics->d3d.shaderMotion);

    // Absent keys, and values that are no bool, leave their settings as they were.
    folder.Write("SettingsSave.json", R"({"Fullscreen": 1, "Master": "loud"})");
    saves->LoadSettings();
    EXPECT_FALSE(platform->isFullscreen);
    EXPECT_EQ(audio->volume, 55.0f);
    EXPECT_TRUE(graphics->d3d.shaderMotion);
}

TEST_F(SaveSystemTest, LoadedVolumeReachesTheSoundEngine)
{
    // Mixed into SDL's silent output: only the parameter matters here.
    const char* previousDriver = std::getenv("SDL_AUDIODRIVER");
    std::string restoreDriver = previousDriver ? previousDriver : "";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(Platform::InitSoundMemory(), Platform::SoundResult::Success);
    ASSERT_EQ(Platform::CreateSoundStreams(), Platform::SoundResult::Success);
    std::string fallback;
    ASSERT_EQ(Platform::InitSoundEngine(Platform::SoundEngineSettings{}, fallback), Platform::SoundResult::Success);

    folder.Write("SettingsSave.json", R"({"Master": 12, "SFX": 12, "Ambience": 12})");
    saves->LoadSettings();
    float parameter = -1.0f;
    EXPECT_EQ(Platform::GetSoundParameter("MASTER_VOLUME", parameter), Platform::SoundResult::Success);
    EXPECT_EQ(parameter, 12.0f);
    EXPECT_EQ(audio->volume, 12.0f);

    Platform::TermSoundEngine();
    Platform::DestroySoundStreams();
    Platform::TermSoundMemory();
    if (previousDriver)
        setenv("SDL_AUDIODRIVER", restoreDriver.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

TEST_F(SaveSystemTest, LoadingVibrationOffStopsARunningVibrationAtOnce)
{
    ASSERT_TRUE(pad.Plug()) << SDL_GetError();
    controller->Initialize();
    ASSERT_NE(controller->port, -1);
    controller->vibrationTimer = 5.0f;
    controller->SetMotorSpeeds(30000, 40000);
    ASSERT_EQ(pad.lowMotor, 30000);

    folder.Write("SettingsSave.json", R"({"Vibration": false})");
    saves->LoadSettings();
    EXPECT_FALSE(controller->vibrationEnabled);
    EXPECT_EQ(pad.lowMotor, 0);
    EXPECT_EQ(pad.highMotor, 0);
}

TEST_F(SaveSystemTest, ADisabledSystemLoadsSavesAndRecordsNothingButExplicitCallsWork)
{
    folder.Write("GameSave.json", R"({"Inventory": [{"Name": "WOOD", "Count": 2}], "Events": ["Old"]})");
    saves->enabled = false;
    saves->Initialize();
    EXPECT_EQ(Counts(), (std::vector<int>{0, 0, 0}));
    Send("Ignored");
    EXPECT_FALSE(saves->HasEventOccurred("Ignored"));

    saves->LoadGame();
    EXPECT_EQ(Counts(), (std::vector<int>{2, 0, 0}));
    EXPECT_TRUE(saves->HasEventOccurred("Old"));

    inventory->AddItem("Wood", 1);
    saves->Exit(); // disabled: the file is left as it was
    EXPECT_EQ(GameSave()["Inventory"][0]["Count"], 2);
    EXPECT_FALSE(std::filesystem::exists(saves->settingsSavePath));
    saves->SaveGame();
    EXPECT_EQ(GameSave()["Inventory"][0]["Count"], 3);
}

TEST_F(SaveSystemTest, StartAndStopLoadAndWriteBothFiles)
{
    folder.Write("GameSave.json", R"({"Inventory": [{"Name": "BERRY", "Count": 6}], "Events": ["Met"],
                                      "Player Position": [1.5, 2.5]})");
    folder.Write("SettingsSave.json", R"({"Shader Motion": false})");
    saves->Initialize();
    EXPECT_EQ(Counts(), (std::vector<int>{0, 0, 6}));
    EXPECT_TRUE(saves->HasEventOccurred("Met"));
    EXPECT_TRUE(saves->savePresent);
    EXPECT_FALSE(graphics->d3d.shaderMotion);

    Send("Left");
    StopEngine(); // the save system exits before the inventory empties
    json game = json::parse(ReadFile(folder.path + "/GameSave.json"));
    EXPECT_EQ(game["Inventory"][2]["Count"], 6);
    EXPECT_EQ(game["Events"], json::parse(R"(["Left", "Met"])"));
    EXPECT_EQ(game["Player Position"], json::parse("[1.5, 2.5]"));
    EXPECT_EQ(json::parse(ReadFile(folder.path + "/SettingsSave.json"))["Shader Motion"], false);
}

// A kill between writing a save and renaming it leaves its temporary file; the next start removes every
// one of ours (the fixed name and the unique names of earlier versions) and nothing else.
TEST_F(SaveSystemTest, StartRemovesStaleTemporariesOfOurSavesOnly)
{
    folder.Write("GameSave.json", R"({"Events": ["Met"]})");
    for (const char* name : {"GameSave.json.tmp", "GameSave.json.tmp-Ab12Cd", "GameSave.json.tmp-x9Y8z7",
                             "SettingsSave.json.tmp", "SettingsSave.json.tmp-QwErTy"})
        folder.Write(name, "{\"cut sho");
    for (const char* name : {"Notes.json.tmp-Ab12Cd", "GameSave.json.tmp-toolong", "GameSave.json.bak"})
        folder.Write(name, "not ours");
    saves->Initialize();
    EXPECT_TRUE(saves->HasEventOccurred("Met"));
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"GameSave.json", "GameSave.json.bak",
                                                          "GameSave.json.tmp-toolong", "Notes.json.tmp-Ab12Cd"}));
    saves->SaveGame();
    saves->SaveSettings();
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"GameSave.json", "GameSave.json.bak",
                                                          "GameSave.json.tmp-toolong", "Notes.json.tmp-Ab12Cd",
                                                          "SettingsSave.json"}));
}

// A start-up file that does not declare an item type (a broken one declares none) must not cost the
// player those items: their entries are written back as they were read, after the declared items, and a
// start that declares the type again gets them back. Only a clear forgets them.
TEST_F(SaveSystemTest, ItemsOfTypesTheStartupFileDoesNotDeclareAreKeptAsTheyWereRead)
{
    const std::string save = R"({"Inventory": [
        {"Name": "Wood", "Count": 7}, {"Name": "Plank", "Count": 9}, {"Name": "plank", "Count": -2},
        {"Name": "Rope", "Count": 0}, {"Count": 3}, {"Name": "BERRY", "Count": 1}], "Events": ["Met"]})";
    struct Case
    {
        const char* label;
        const char* itemTypes; // the start-up file's "Item Types"
        json written;          // "Inventory" after a load and a save
    } cases[] = {
        {"no item types at all", "[]",
         json::parse(R"([{"Name": "Wood", "Count": 7}, {"Name": "Plank", "Count": 9}, {"Name": "plank", "Count": -2},
                         {"Name": "BERRY", "Count": 1}])")},
        {"Plank not declared", R"([{"Name": "Wood"}, {"Name": "Stone"}, {"Name": "Berry"}])",
         json::parse(R"([{"Name": "WOOD", "Count": 7}, {"Name": "STONE", "Count": 0}, {"Name": "BERRY", "Count": 1},
                         {"Name": "Plank", "Count": 9}, {"Name": "plank", "Count": -2}])")},
        {"Plank declared again", R"([{"Name": "Wood"}, {"Name": "Plank"}])",
         json::parse(R"([{"Name": "WOOD", "Count": 7}, {"Name": "PLANK", "Count": 7},
                         {"Name": "BERRY", "Count": 1}])")},
    };
    for (const Case& c : cases)
    {
        folder.Write("GameSave.json", save);
        inventory->items.clear();
        ReadBlock(*inventory, std::string(R"({"Item Types": )") + c.itemTypes + "}");
        saves->LoadGame();
        saves->SaveGame();
        EXPECT_EQ(GameSave()["Inventory"], c.written) << c.label;
        EXPECT_EQ(GameSave()["Events"], json::parse(R"(["Met"])")) << c.label;
    }

    // A load replaces what was kept, and a clear forgets it.
    folder.Write("GameSave.json", save);
    inventory->items.clear();
    saves->LoadGame();
    folder.Write("GameSave.json", R"({"Inventory": [{"Name": "Rope", "Count": 2}]})");
    saves->LoadGame();
    saves->SaveGame();
    EXPECT_EQ(GameSave()["Inventory"], json::parse(R"([{"Name": "Rope", "Count": 2}])"));
    saves->ClearSave();
    saves->SaveGame();
    EXPECT_FALSE(GameSave().contains("Inventory"));
}

// A start that found nothing to play (an unreadable start-up file, no starting scene) holds none of the
// player's progress, only what it could make of it without its configuration: it writes no save.
TEST_F(SaveSystemTest, AGameThatDidNotStartWritesNoSave)
{
    const std::string game = R"({"Inventory": [{"Name": "WOOD", "Count": 7}], "Events": ["Met"]})";
    const std::string settings = R"({"Master": 20})";
    folder.Write("GameSave.json", game);
    folder.Write("SettingsSave.json", settings);
    inventory->items.clear(); // what an unread start-up file leaves
    {
        LogCapture log(TraceWarning);
        scenes->Initialize(); // no starting scene: the game stops before its first frame
        saves->Initialize();
        StopEngine();
        EXPECT_NE(log.Text().find("[SaveSystem] The game did not start; the saves are left as they are.\n"),
                  std::string::npos)
            << log.Text();
    }
    EngineCore& engine = EngineCore::GetInstance();
    EXPECT_EQ(engine.exitStatus, 1);
    engine.exitStatus = 0;
    engine.enabled = true;
    EXPECT_EQ(ReadFile(folder.path + "/GameSave.json"), game);
    EXPECT_EQ(ReadFile(folder.path + "/SettingsSave.json"), settings);
}

// A stop request that cut the first scene's load short ends a game that never held the player's
// progress, only what it read: like a start with nothing to play, it writes no save.
TEST_F(SaveSystemTest, AGameStoppedWhileItsFirstSceneLoadedWritesNoSave)
{
    const std::string game = R"({"Inventory": [{"Name": "WOOD", "Count": 7}], "Events": ["Met"]})";
    const std::string settings = R"({"Master": 20})";
    folder.Write("GameSave.json", game);
    folder.Write("SettingsSave.json", settings);
    saves->Initialize();
    PlacePlayer(Vec2{5, 6});
    scenes->current->loadStopped = true; // the stop came while its objects were being read
    {
        LogCapture log(TraceWarning);
        saves->Update(0.0f);
        StopEngine();
        EXPECT_NE(log.Text().find("[SaveSystem] The game stopped before its first scene finished loading; the "
                                  "saves are left as they are.\n"),
                  std::string::npos)
            << log.Text();
    }
    EXPECT_EQ(EngineCore::GetInstance().exitStatus, 0) << "a stop the player asked for is no failure";
    EXPECT_EQ(ReadFile(folder.path + "/GameSave.json"), game);
    EXPECT_EQ(ReadFile(folder.path + "/SettingsSave.json"), settings);
}

// A later scene cut short by a stop request is not the game's state either: the exit writes what the
// last complete scene left, its player's position included, not the one of the scene cut short.
TEST_F(SaveSystemTest, AStopDuringALaterLoadSavesTheLastCompleteState)
{
    folder.Write("GameSave.json", R"({"Inventory": [{"Name": "WOOD", "Count": 7}], "Events": ["Met"]})");
    saves->Initialize();
    PlacePlayer(Vec2{5, 6});
    saves->Update(0.0f);
    scenes->sceneCompleted = true; // as the scene system marks it after updating the scene whole

    scenes->Exit();
    PlacePlayer(Vec2{50, 60}); // started before the stop came
    scenes->current->manager.startStopped = true;
    saves->Update(0.0f);
    StopEngine();
    const json saved = json::parse(ReadFile(folder.path + "/GameSave.json"));
    EXPECT_EQ(saved.value("Player Position", json()), json::parse("[5, 6]"));
    EXPECT_EQ(saved.value("Inventory", json()),
              json::parse(R"([{"Name": "WOOD", "Count": 7}, {"Name": "STONE", "Count": 0},
                              {"Name": "BERRY", "Count": 0}])"));
    EXPECT_EQ(saved.value("Events", json()), json::parse(R"(["Met"])"));
}

// The next start reads at most the save size limit, so the game never writes more: a save made compact
// outside the game, whose indented form would pass the limit, is written compact and read back whole;
// one that would not fit even so is not written, and the previous save stays. (The limit is lowered
// here; the game's own is the same for reading and writing.)
TEST_F(SaveSystemTest, WhatTheGameWritesTheNextStartReadsBack)
{
    saves->maxSaveBytes = 64 << 10;
    json events = json::array();
    for (int i = 0; events.size() < 4500; ++i)
        events.push_back("Event" + std::to_string(i));
    const json document = {{"Events", events}};
    ASSERT_LT(document.dump().size(), saves->maxSaveBytes);
    ASSERT_GT(document.dump(2).size(), saves->maxSaveBytes);
    folder.Write("GameSave.json", document.dump());

    std::string previous;
    {
        LogCapture log(TraceWarning);
        saves->LoadGame();
        ASSERT_EQ(saves->occurredEvents.size(), events.size());
        saves->SaveGame();
        EXPECT_LE(std::filesystem::file_size(saves->gameSavePath), uintmax_t(saves->maxSaveBytes));
        saves->occurredEvents.clear();
        saves->LoadGame();
        EXPECT_EQ(saves->occurredEvents.size(), events.size());
        EXPECT_TRUE(std::filesystem::exists(saves->gameSavePath)) << "read, not set aside";
        EXPECT_EQ(log.Text().find("[SaveSystem]"), std::string::npos) << log.Text();
        EXPECT_EQ(log.Text().find("[Stream]"), std::string::npos) << log.Text();
        previous = ReadFile(saves->gameSavePath);
    }

    saves->occurredEvents.insert(std::string(saves->maxSaveBytes / 4, 'L'));
    LogCapture log(TraceError);
    saves->SaveGame();
    EXPECT_NE(log.Text().find("[SaveSystem] \"" + saves->gameSavePath + "\" would take "), std::string::npos)
        << log.Text();
    EXPECT_EQ(ReadFile(saves->gameSavePath), previous);
}

// The limit is inclusive on both sides: a save of exactly the limit is written, indented or compact as
// fits, and read back whole; one byte more is not written and the previous save stays.
TEST_F(SaveSystemTest, ASaveOfExactlyTheSizeLimitIsWrittenAndReadBack)
{
    // Each byte more in the one event's name is a byte more in either form.
    saves->occurredEvents = {"E"};
    saves->SaveGame();
    const size_t indented = GameSave().dump(2).size();
    const size_t compact = GameSave().dump().size();
    ASSERT_EQ(std::filesystem::file_size(saves->gameSavePath), indented);
    const size_t extra = 1000;
    const struct
    {
        const char* label;
        size_t limit;
        size_t nameLength;
        bool written;
    } cases[] = {
        {"indented at the limit", indented + extra, 1 + extra, true},
        {"compact at the limit", compact + extra, 1 + extra, true},
        {"compact one byte over", compact + extra, 2 + extra, false},
    };
    for (const auto& c : cases)
    {
        const std::string before = ReadFile(saves->gameSavePath);
        const std::string name(c.nameLength, 'E');
        saves->maxSaveBytes = c.limit;
        saves->occurredEvents = {name};
        LogCapture log(TraceWarning);
        saves->SaveGame();
        if (!c.written)
        {
            EXPECT_NE(log.Text().find("\" would take " + std::to_string(c.limit + 1) + " bytes"), std::string::npos)
                << c.label << log.Text();
            EXPECT_EQ(ReadFile(saves->gameSavePath), before) << c.label;
            continue;
        }
        EXPECT_EQ(std::filesystem::file_size(saves->gameSavePath), uintmax_t(c.limit)) << c.label;
        saves->occurredEvents.clear();
        saves->LoadGame();
        EXPECT_EQ(saves->occurredEvents, std::set<std::string>{name}) << c.label;
        EXPECT_EQ(log.Text(), "") << c.label;
    }
}

// An unreadable save whose ".unreadable" name is taken cannot be set aside: it may be the player's only
// copy, so nothing writes over it (the exit, a clear, the settings) until a load can read it again.
TEST_F(SaveSystemTest, AnUnreadableSaveThatCannotBeSetAsideIsNeverWrittenOver)
{
    const std::string brokenGame = R"({"Inventory": [{"Name": "WOOD", "Count": 7}],)";
    const std::string brokenSettings = R"({"Master": 20,)";
    folder.Write("GameSave.json", brokenGame);
    folder.Write("SettingsSave.json", brokenSettings);
    for (const char* name : {"GameSave.json.unreadable", "SettingsSave.json.unreadable"})
        std::filesystem::create_directory(folder.path + "/" + name);
    {
        LogCapture log(TraceError);
        saves->Initialize();
        inventory->AddItem("Stone", 2);
        saves->ClearSave();
        saves->Exit();
        for (const std::string& path : {saves->gameSavePath, saves->settingsSavePath})
        {
            EXPECT_NE(log.Text().find("[SaveSystem] Could not read \"" + path + "\" nor move it to \"" + path +
                                      ".unreadable\": "),
                      std::string::npos)
                << log.Text();
        }
        EXPECT_NE(log.Text().find("; it stays as it is and the game will not write over it.\n"), std::string::npos)
            << log.Text();
        EXPECT_NE(log.Text().find("[SaveSystem] \"" + saves->gameSavePath +
                                  "\" could not be read nor moved aside; it is kept and not written over.\n"),
                  std::string::npos)
            << log.Text();
        EXPECT_EQ(log.Text().find("moved it to"), std::string::npos) << log.Text();
    }
    EXPECT_EQ(ReadFile(saves->gameSavePath), brokenGame);
    EXPECT_EQ(ReadFile(saves->settingsSavePath), brokenSettings);

    // Mended by hand while the game runs: the load cheat reads it, and saving works again.
    folder.Write("GameSave.json", R"({"Inventory": [{"Name": "WOOD", "Count": 7}]})");
    saves->LoadGame();
    inventory->AddItem("Wood", 1);
    saves->SaveGame();
    EXPECT_EQ(GameSave()["Inventory"][0]["Count"], 8);
}

// The temporary file of a save is created under a fresh name each time: a folder, a link or a stale file
// at any fixed name beside the save blocks nothing, and nothing is written through a link.
TEST_F(SaveSystemTest, NothingBesideTheSaveStopsItsWrite)
{
    const std::string target = folder.Write("Elsewhere.txt", "keep me");
    std::filesystem::create_directory(saves->gameSavePath + ".tmp");
    std::filesystem::create_symlink(target, saves->settingsSavePath + ".tmp");
    saves->Initialize();
    LogCapture log(TraceWarning);
    inventory->AddItem("Wood", 4);
    saves->SaveGame();
    saves->SaveSettings();
    EXPECT_EQ(log.Text().find("Failed to write"), std::string::npos) << log.Text();
    EXPECT_EQ(GameSave()["Inventory"][0]["Count"], 4);
    EXPECT_TRUE(json::parse(ReadFile(saves->settingsSavePath)).is_object());
    EXPECT_EQ(ReadFile(target), "keep me");
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"Elsewhere.txt", "GameSave.json", "GameSave.json.tmp",
                                                          "SettingsSave.json", "SettingsSave.json.tmp"}))
        << "the folder and the link are not ours and stay; no temporary is left";
}
