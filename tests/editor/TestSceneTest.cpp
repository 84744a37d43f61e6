// The developer test scenes, reached through their Shift cheats: what they print, what their keys do,
// and what they leave behind.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "editor/DemoMovement.h"
#include "editor/HobrinScene.h"
#include "editor/OrvelScene.h"
#include "editor/PaskScene.h"
#include "editor/VexaScene.h"
#include "editor/ZandrelScene.h"
#include "engine/BaseCollider.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Stream.h"
#include "engine/Transform.h"
#include "engine/graphics/ParticleEmitter.h"
#include "engine/graphics/Sprite.h"
#include "tests/editor/EditorWorld.h"

using namespace R37;
using Testing::Shift;

namespace
{
// Helpers over the headless world for entering the test scenes and reading what they print.
class TestScenes : public Testing::EditorWorld
{
protected:
    // Shift + the scene's digit, then the frame that switches to it; what it printed meanwhile.
    // Quiet about the archetypes the temporary folder lacks, unless the test captures the log itself.
    std::string Enter(char digit, bool quiet = true)
    {
        // Optional, so the error capture exists only in quiet mode and lasts until both frames
        // have run.
        std::optional<Testing::LogCapture> log;
        if (quiet)
            log.emplace(TraceError);
        testing::internal::CaptureStdout();
        // The first frame makes the scene pending. The second releases the digit, and its scene
        // update switches to the scene, whose start-up output lands in the captured text.
        Frame({Shift, digit});
        Frame({});
        return testing::internal::GetCapturedStdout();
    }

    std::string Printed(std::initializer_list<int> keys)
    {
        testing::internal::CaptureStdout();
        Frame(keys);
        return testing::internal::GetCapturedStdout();
    }

    // A Transform is always added first, then any extra components in their given order.
    Object* Add(const std::string& objectName, std::vector<BaseComponent*> components = {})
    {
        Object* object = new Object(objectName);
        object->AddComponent(new Transform());
        for (BaseComponent* component : components)
            object->AddComponent(component);
        Current()->manager.AddObject(object);
        return object;
    }

    static size_t Count(const std::string& text, const std::string& piece)
    {
        size_t count = 0;
        // The search resumes one character after each match, so overlapping matches count. For
        // example, "aa" in "aaa" counts 2.
        for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
            ++count;
        return count;
    }
};

// Orvel's listener output, compared only as the prefix of what it prints. Its random samples
// follow and are checked separately.
const char* const orvelEvents = "func1: 12\nfunc3: 12\nfunc4: \nfunc5: 12, 1.045\nfunc6: 6.875\n--------------\n"
                                "func1: 34\nfunc1: 34\nfunc1: 34\nfunc1: 34\nfunc1: 34\n"
                                "func3: 34\nfunc4: \nfunc5: 34, 1.045\nfunc6: 6.875\n--------------\n"
                                "func3: 56\n--------------\n"
                                "func3: 78\n--------------\n\n\n\n\n\n";

TEST_F(TestScenes, OrvelPrintsItsListenersAndRandomSamplesAtEveryStart)
{
    Testing::LogCapture log(TraceWarning);
    // Not quiet, so Enter opens no capture of its own and the listener warning reaches this test's
    // log.
    const std::string printed = Enter('1', false);
    ASSERT_NE(dynamic_cast<OrvelScene*>(Current()), nullptr);
    EXPECT_EQ(printed.substr(0, std::string(orvelEvents).size()), orvelEvents);
    EXPECT_THAT(log.Text(), testing::HasSubstr("Failed to add listener for \"R37::OrvelScene\", message type was "
                                               "not inherited from BaseMessage.\n"));

    const std::string samples = printed.substr(std::string(orvelEvents).size());
    // The pattern is anchored at both ends: each random sample appears twice, followed by the
    // fixed blocks of lines.
    EXPECT_TRUE(std::regex_search(samples, std::regex("^(Random Int at Init : \\d+\n){2}"
                                                      "(Random Float at Init : [0-9.e-]+\n){2}"
                                                      "(Random Int btwn 0 and 100 at Init : \\d+\n){2}"
                                                      "(Random Float btwn 0 and 100 at Init : [0-9.e-]+\n){2}"
                                                      "\n\n\n\n-\n0\n0\n0\n-\n[01]\n[01]\n[01]\n-\n(-1|0)\n(-1|0)\n(-1|0)\n-\n$")))
        << samples;
    std::smatch bounded;
    // For a float line, this captures the digits before the point, so both the integer and the
    // float bounded samples are held to 100.
    std::regex between("btwn 0 and 100 at Init : (\\d+)");
    for (auto it = std::sregex_iterator(samples.begin(), samples.end(), between); it != std::sregex_iterator(); ++it)
        EXPECT_LE(std::stoi((*it)[1]), 100);

    // Listeners come from Load: a restart sends the same messages to the same ten registrations.
    Frame({'R'});
    // The frame after R performs the restart, and Orvel prints its listener output again.
    const std::string again = Printed({});
    EXPECT_EQ(again.substr(0, std::string(orvelEvents).size()), orvelEvents);
}

TEST_F(TestScenes, OrvelWritesItsObjectsOnFOnlyIntoAFolderThatExists)
{
    Enter('1');
    Add("Written");
    Frame({});
    // The working directory is the temporary folder, so this relative path is checked inside it.
    ASSERT_FALSE(std::filesystem::exists("SerializedObjects"));
    {
        // The capture is at the information level, so even an information message from F would
        // show.
        Testing::LogCapture log(TraceInformation);
        Frame({'F'});
        EXPECT_EQ(log.Text(), "") << "nothing reported";
    }
    EXPECT_FALSE(std::filesystem::exists("SerializedObjects")) << "nothing made, nothing written";

    // The folder is made by the test, and the next F then writes into it.
    std::filesystem::create_directory("SerializedObjects");
    Frame({'F'});
    const auto written = nlohmann::json::parse(Testing::ReadFile("SerializedObjects/scene.json"));
    ASSERT_TRUE(written["Objects"].is_array());
    EXPECT_EQ(written["Objects"][0]["Object Name"], "Written");
    // A newline followed by two spaces and a quote is a two-space indent.
    EXPECT_NE(Testing::ReadFile("SerializedObjects/scene.json").find("\n  \""), std::string::npos)
        << "indented by two";
}

TEST_F(TestScenes, OrvelMovesTheCameraWithTheArrows)
{
    Enter('1');
    Camera& camera = graphics->camera;
    // Half a second gives 50 on each axis, so the camera moves at 100 units a second.
    Frame({0x27, 0x26}, 0.5f); // right, up
    EXPECT_FLOAT_EQ(camera.position.x, 50.0f);
    EXPECT_FLOAT_EQ(camera.position.y, 50.0f);
    // Half a second of Q turns the camera by 50, which is 100 degrees a second. Half a second of X
    // brings the zoom to 1.5.
    Frame({'Q', 'X'}, 0.5f);
    EXPECT_FLOAT_EQ(camera.rotation, 50.0f);
    EXPECT_FLOAT_EQ(camera.zoom, 1.5f);
}

TEST_F(TestScenes, ZandrelListensOnceMorePerRestartAndSpeedsUpUntilTheNext)
{
    Enter('3');
    ASSERT_NE(dynamic_cast<ZandrelScene*>(Current()), nullptr);
    // Two restarts after entering the scene. Each restart frame is followed by an empty one, so R
    // is fresh every time.
    for (int i = 0; i < 2; ++i)
    {
        Frame({'R'});
        Frame({});
    }
    Testing::EventLog keep; // a GenericEvent needs no other listener; this one only holds the order
    testing::internal::CaptureStdout();
    // Every one of the three registrations prints once for the right name and once for the wrong
    // one, so each line appears three times.
    GenericEvent right("Goal2DisplayKey");
    events->Send(&right);
    GenericEvent wrong("Goal2");
    events->Send(&wrong);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(Count(printed, "Test Listen Function in Zandrel Scene Goal2DisplayKey\n"), 3u);
    EXPECT_EQ(Count(printed, "Wrong key for Test Listen Function in Zandrel Scene\n"), 3u);

    Frame({'P'});
    // The speed-up lasts until the restart resets the scene's time scale to 1.
    EXPECT_EQ(Current()->timeScale, 10.0f);
    Frame({});
    EXPECT_EQ(Current()->timeScale, 10.0f) << "until the restart";
    Frame({'R'});
    Frame({});
    EXPECT_EQ(Current()->timeScale, 1.0f);
}

TEST_F(TestScenes, LeavingZandrelSwitchesInventoryAndGoalsOffButPickupsGoOn)
{
    Enter('3');
    // The change is applied by the next frame's scene update.
    scenes->ChangeScene<Testing::QuietScene>();
    Frame({});
    EXPECT_FALSE(inventory->enabled);
    EXPECT_FALSE(goals->enabled);
    // Added as "Wood" and read back under "WOOD". The count still changes while the inventory is
    // switched off.
    inventory->AddItem("Wood", 3);
    EXPECT_EQ(inventory->GetItemCount("WOOD"), 3);

    // Entering Pask turns the inventory back on but leaves the goals off.
    Enter('2');
    EXPECT_TRUE(inventory->enabled) << "Pask gives the inventory back";
    EXPECT_FALSE(goals->enabled);
}

TEST_F(TestScenes, PaskSpinsByNameUpdatesTwiceAndHandsOutItems)
{
    Enter('2');
    ASSERT_NE(dynamic_cast<PaskScene*>(Current()), nullptr);
    // Entering Pask sets the clear colour's green to 0.5.
    EXPECT_FLOAT_EQ(graphics->d3d.clearColor.g, 0.5f);
    Object* tree = Add("Tree");
    Object* player = Add("Player");
    Object* stone = Add("Stone");
    DemoMovement* counter = new DemoMovement();
    Add("Counter", {counter});
    // A zero-length frame first, then 0.1 seconds.
    Frame({}, 0.0f);
    Frame({}, 0.1f);
    auto rotation = [](Object* object) { return object->GetComponent<Transform>()->rotation; };
    // The tree ends at 15, the player at a tenth of that (1.5), and the stone at twice it (30).
    EXPECT_NEAR(rotation(tree), 15.0f, 1e-3f);
    EXPECT_NEAR(rotation(tree), 10.0f * rotation(player), 1e-3f);
    EXPECT_NEAR(rotation(stone), 2.0f * rotation(tree), 1e-3f);
    // Two updates of 0.1 each give 0.2.
    EXPECT_NEAR(counter->elapsed, 0.2f, 1e-5f) << "its objects update twice a frame";

    Frame({'K', 'L'});
    // Both keys are held over two frames, which is one press each, so every count lands between 1
    // and 6.
    Frame({'K', 'L'});
    EXPECT_GE(inventory->GetItemCount("WOOD"), 1);
    EXPECT_LE(inventory->GetItemCount("WOOD"), 6) << "once per press";
    EXPECT_GE(inventory->GetItemCount("STONE"), 1);

    scenes->ChangeScene<Testing::QuietScene>();
    Frame({});
    // Leaving Pask zeroes red and blue but keeps the green.
    const Color clear = graphics->d3d.clearColor;
    EXPECT_EQ(clear.r, 0.0f);
    EXPECT_EQ(clear.g, 0.5f) << "green stays";
    EXPECT_EQ(clear.b, 0.0f);
}

TEST_F(TestScenes, PasksGiftsAreItemsTheShippedGameKnows)
{
    // The inventory as the shipped start-up file declares it.
    std::ifstream file(std::string(R37_SOURCE_DIR) + "/game/Data/EngineStartup.json");
    const auto startup = nlohmann::json::parse(file);
    for (const auto& block : startup["Systems"])
        if (block["System Name"] == "ResourceInventorySystem")
        {
            Stream stream(folder.Write("inventory.json", block.dump()));
            // The fixture's two items are cleared, so only the shipped list remains.
            inventory->items.clear();
            inventory->Read(stream);
        }
    Enter('2');
    // The three keys pressed together give each of the three items between 1 and 6.
    Frame({'J', 'K', 'L'});
    for (const char* item : {"MUSHROOM", "WOOD", "STONE"})
    {
        EXPECT_GE(inventory->GetItemCount(item), 1) << item;
        EXPECT_LE(inventory->GetItemCount(item), 6) << item;
    }
}

TEST_F(TestScenes, HobrinBuildsItsBlockLaunchesThePlayerAndFlipsTheTrigger)
{
    // Archetype files for the objects Hobrin makes by name, written into the working folder's
    // Data/Objects.
    folder.Write("Data/Objects/Player.json", R"({"Object Name": "Player", "Components": [
        {"Component Name": "Transform"}, {"Component Name": "Physics"}]})");
    folder.Write("Data/Objects/ParticleEmitter.json", R"({"Object Name": "ParticleEmitter", "Components": [
        {"Component Name": "Transform"}, {"Component Name": "ParticleEmitter", "Particle Max Count": 4}]})");
    Enter('4');
    ASSERT_NE(dynamic_cast<HobrinScene*>(Current()), nullptr);
    // One frame after the switch, before the objects are looked up.
    Frame({});
    ObjectManager& manager = Current()->manager;
    Object* player = manager.FindObject("Player");
    Object* block = manager.FindObject("Obj1");
    ParticleEmitter* emitter = manager.FindObject("ParticleEmitter")->GetComponent<ParticleEmitter>();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(player->drawPriority, -5.0f);
    EXPECT_EQ(player->GetComponent<Transform>()->scale.x, 3.0f);
    EXPECT_EQ(block->drawPriority, -10.0f);
    EXPECT_EQ(block->GetComponent<Sprite>()->color.r, 1.0f);
    ASSERT_EQ(emitter->effects.size(), 1u);
    EXPECT_EQ(emitter->effects[0].name, "r");

    Frame({'F'});
    // F sets the player's velocity to (20, -20).
    EXPECT_EQ(player->GetComponent<Physics>()->velocity.x, 20.0f);
    EXPECT_EQ(player->GetComponent<Physics>()->velocity.y, -20.0f);
    Frame({'N'});
    // N makes the block's collider a trigger, and M turns the trigger off again.
    EXPECT_TRUE(block->collider->isTrigger);
    Frame({'M'});
    EXPECT_FALSE(block->collider->isTrigger);
    EXPECT_EQ(emitter->effects.size(), 1u) << "the effect is added once";
}

TEST_F(TestScenes, VexaMovesItsMeshWithWasdAtTheScenesTimeScale)
{
    Enter('5');
    VexaScene* vexa = dynamic_cast<VexaScene*>(Current());
    ASSERT_NE(vexa, nullptr);
    Frame({'W', 'D'}, 0.1f);
    // W and D for 0.1 seconds move the mesh 10 on each axis, which is 100 units a second.
    EXPECT_NEAR(vexa->offset.y, 10.0f, 1e-4f);
    EXPECT_NEAR(vexa->offset.x, 10.0f, 1e-4f);
    // P raises the time scale, and the zero dt keeps the mesh from moving in this frame.
    Frame({'P'}, 0.0f);
    Frame({'S'}, 0.1f);
    // At ten times the scale, S for 0.1 seconds moves the mesh 100 down: 10 - 100 = -90.
    EXPECT_NEAR(vexa->offset.y, -90.0f, 1e-3f) << "ten times faster";
    // The restart happens in the frame after R.
    Frame({'R'});
    Frame({});
    EXPECT_EQ(vexa->offset.x, 0.0f) << "a restart recentres it";
}
}
