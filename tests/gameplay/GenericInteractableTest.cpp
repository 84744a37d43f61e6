// The generic interactable: what each use sends and plays, single use, starting closed when the save
// remembers its key (unless the key is banned from the memory), and its data.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "gameplay/GenericInteractable.h"
#include "gameplay/PlayerInteractor.h"
#include "tests/gameplay/GoalWorld.h"
#include "tests/support/ImGuiCapture.h"

using namespace R37;
using nlohmann::json;
using R37::Testing::ReadJson;
using R37::Testing::WriteJson;

namespace
{
// A lever keyed Gate whose On Interact sends Creak; the stay argument is spliced into the JSON as
// Stay Interactable.
GenericInteractable* Lever(bool stay)
{
    auto* lever = new GenericInteractable();
    ReadJson(*lever, std::string(R"({"Key": "Gate", "On Interact": [{"Events": [{"Key": "Creak"}]}],
        "Stay Interactable": )") + (stay ? "true" : "false") + "}");
    return lever;
}

// Notes whether the lever was still open while its key was being delivered.
class OpenDuringDelivery : public EventListener
{
public:
    // Listens for events from any sender from the moment it is built; in UseTwice it lives only
    // for that call.
    explicit OpenDuringDelivery(GenericInteractable* watched) : lever(watched)
    {
        AddListener(nullptr, &OpenDuringDelivery::OnEvent);
    }
    void OnEvent(GenericEvent* event)
    {
        // Records whether the lever was still interactable at the moment the Gate key was
        // delivered.
        if (event->name == "Gate")
            seenOpen.push_back(lever->interactable);
    }
    GenericInteractable* lever;
    std::vector<bool> seenOpen;
};

class GenericInteractableTest : public R37::Testing::GoalWorld
{
protected:
    // Every use sends the key at once; the effects' cues fire in the next frame.
    void UseTwice(GenericInteractable* lever, bool stay, bool openAfterUse);
};
}

TEST_F(GenericInteractableTest, UsesAndTheEventMemory)
{
    struct Case
    {
        const char* what;
        bool stay;
        std::vector<std::string> remembered; // the loaded save's event memory
        bool openAtStart;
        bool openAfterUse;
    };
    // A single-use lever starts closed only when exactly Gate is remembered; a reusable one starts
    // open anyway, and the different key Gates changes nothing.
    const Case cases[] = {
        {"reusable", true, {}, true, true},
        {"single use", false, {}, true, false},
        {"single use, used in an earlier run", false, {"Gate"}, false, false},
        {"reusable, used in an earlier run", true, {"Gate"}, true, true},
        {"single use, another key remembered", false, {"Gates"}, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LoadGameRemembering(c.remembered);
        GenericInteractable* lever = Lever(c.stay);
        // Set at (0.5, 0), within the default distance of 1 from the origin, so
        // ChooseInteractable({0, 0}) finds it whenever it is open.
        Object* object = Place("Lever", {lever}, {0.5f, 0});
        Frame(0.0f);
        EXPECT_EQ(lever->interactable, c.openAtStart);
        EXPECT_EQ(PlayerInteractor::ChooseInteractable({0, 0}) == lever, c.openAtStart);
        // Cleared so that UseTwice sees only what these uses send.
        recorder->Clear();
        if (c.openAtStart)
            UseTwice(lever, c.stay, c.openAfterUse);
        // Destroyed and updated away so that the next case starts without this lever.
        object->Destroy();
        Frame(0.0f);
    }
}

void GenericInteractableTest::UseTwice(GenericInteractable* lever, bool stay, bool openAfterUse)
{
    OpenDuringDelivery watcher(lever);
    lever->Interact();
    lever->Interact(); // a second use is only ever offered to a reusable one, but sends all the same
    // The first delivery always sees the lever open, so even a single-use lever closes only after
    // sending; the second sees it open only when it is reusable.
    EXPECT_EQ(watcher.seenOpen, (std::vector<bool>{true, stay}));
    EXPECT_EQ(lever->interactable, openAfterUse);
    EXPECT_EQ(PlayerInteractor::ChooseInteractable({0, 0}) == lever, openAfterUse);
    EXPECT_TRUE(lever->onInteract.playing);
    // The first recorded sender is the lever itself.
    EXPECT_EQ(recorder->senders.front(), static_cast<const void*>(lever));
    EXPECT_TRUE(saves->HasEventOccurred("Gate"));
    Frame(0.0f);
    // Two uses send Gate twice at once, but only one Creak is recorded in the following frame.
    EXPECT_EQ(recorder->names, (std::vector<std::string>{"Gate", "Gate", "Creak"}));
}

TEST_F(GenericInteractableTest, ABannedKeyIsNeverRememberedSoTheNextRunOpensItAgain)
{
    // Gate is banned from the event memory before the lever is used.
    R37::Testing::ReadBlock(*saves, R"({"Banned Events": ["Gate"]})");
    GenericInteractable* lever = Lever(false);
    Place("Lever", {lever});
    Frame(0.0f);
    lever->Interact();
    EXPECT_FALSE(lever->interactable);
    // Saving and then loading stands in for the next run; since Gate was never remembered, the
    // rebuilt lever starts open.
    saves->SaveGame();

    // The next run: the save is loaded, the scene built again.
    saves->LoadGame();
    Manager().FindObject("Lever")->Destroy();
    GenericInteractable* again = Lever(false);
    Place("Lever", {again});
    Frame(0.0f);
    EXPECT_TRUE(again->interactable);
}

TEST_F(GenericInteractableTest, DataReadsWritesAndClones)
{
    GenericInteractable lever;
    // The default write has no On Interact field at all.
    EXPECT_EQ(WriteJson(lever), json::parse(R"({"Is Interactable": true, "Distance": 1.0, "Key": "NULL",
        "Stay Interactable": true, "Alter On Init": false})"));
    ReadJson(lever, R"({"Is Interactable": false, "Distance": 2, "Key": "Bell", "Stay Interactable": false,
        "Alter On Init": true, "On Interact": [{"Events": [{"Key": "Ring"}]}]})");
    std::unique_ptr<GenericInteractable> copy(static_cast<GenericInteractable*>(lever.Clone()));
    const json written = WriteJson(*copy);
    EXPECT_EQ(written, WriteJson(lever));
    EXPECT_EQ(written["Key"], "Bell");
    EXPECT_EQ(written["Alter On Init"], true);
    EXPECT_EQ(written["On Interact"].size(), 1u);
    // The clone's On Interact points back at the clone, not at the original lever.
    EXPECT_EQ(copy->onInteract.comboOwner, copy.get());

    const std::string shown = R37::Testing::CaptureImGuiText([&] { lever.DrawImGui(); });
    for (const char* label : {"Is Interactable", "Distance", "Key", "Stay Interactable"})
        EXPECT_NE(shown.find(label), std::string::npos) << label;
    // The ImGui panel shows four of the fields but leaves out Alter On Init.
    EXPECT_EQ(shown.find("Alter On Init"), std::string::npos);
}
