// Input actions: reading "Aliases" (bad elements included) and answering held/pressed across real
// frames, with keys through the window pump and a pad SDL believes in through the real pad layer.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/AliasSystem.h"
#include "engine/ControllerInputSystem.h"
#include "engine/EngineCore.h"
#include "engine/InputSystem.h"
#include "engine/PlatformSystem.h"
#include "engine/Stream.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/VirtualPad.h"
#include "tests/support/WindowTesting.h"

using namespace R37;
using R37::Testing::PushKey;
using R37::Testing::VirtualPad;

namespace
{
// Every binding as "ACTION key 0x45" or "ACTION button 4", sorted.
std::vector<std::string> Bindings(const AliasSystem& aliases)
{
    // Keys print as two-digit upper-case hex and buttons as decimal, and the list is sorted so the
    // maps' iteration order cannot change the result.
    std::vector<std::string> lines;
    char code[8];
    for (const auto& [action, key] : aliases.keyBindings)
    {
        std::snprintf(code, sizeof code, "0x%02X", key);
        lines.push_back(action + " key " + code);
    }
    for (const auto& [action, button] : aliases.buttonBindings)
        lines.push_back(action + " button " + std::to_string(button));
    std::sort(lines.begin(), lines.end());
    return lines;
}
}

TEST(AliasSystemReadTest, KeyNamesBindKeysOrButtonsAndBadElementsAddNothing)
{
    Testing::TempFolder folder;
    // Valid entries are mixed with entries missing a field, with a number alias, with a list key
    // and with an element that is not an object.
    Stream startup(folder.Write("startup.json", R"({"Aliases": [
        {"Alias": "interact", "Key": "e"},
        {"Alias": "INTERACT", "Key": "E"},
        {"Alias": "Up", "Key": "ARROW_UP"},
        {"Alias": "UP", "Key": "DPAD_UP"},
        {"Alias": "UP", "Key": "dpad_up"},
        {"Alias": "PAUSE", "Key": "ESCAPE"},
        {"Alias": "PAUSE", "Key": "GAMEPAD_START"},
        {"Alias": "MENU", "Key": "TAB"},
        {"Alias": "BACK", "Key": "GAMEPAD_B"},
        {"Alias": "JUMP", "Key": "Space"},
        {"Alias": "JUMP", "Key": " "},
        {"Alias": "ONE", "Key": "1"},
        {"Alias": "NOTHING", "Key": ""},
        {"Alias": "NO KEY"},
        {"Key": "Q"},
        {"Alias": 7, "Key": "Q"},
        {"Alias": "LIST", "Key": ["Q"]},
        "not an object"
    ]})"));
    AliasSystem aliases;
    {
        // The capture covers only the Read call, where the bad elements are reported.
        Testing::LogCapture log;
        aliases.Read(startup);
    }
    // Alias names come out upper-cased, so "interact" and "INTERACT" bind one action twice, and
    // "Space" binds 'S' (0x53). The five bad elements add nothing, leaving 13 bindings.
    const std::vector<std::string> expected = {
        "BACK button 11",
        "INTERACT key 0x45", // both entries kept, duplicates included
        "INTERACT key 0x45",
        "JUMP key 0x20",     // a blank is the space bar
        "JUMP key 0x53",     // a word outside the table binds its first letter
        "MENU key 0x09",
        "NOTHING key 0x00",  // never down
        "ONE key 0x31",
        "PAUSE button 4",
        "PAUSE key 0x1B",
        "UP button 0",
        "UP key 0x26",
        "UP key 0x44",       // names are case-sensitive: "dpad_up" is the D key
    };
    EXPECT_EQ(Bindings(aliases), expected);

    // A further start-up file adds to what is there.
    Stream more(folder.Write("more.json", R"({"Aliases": [{"Alias": "up", "Key": "w"}]})"));
    // The lower-case "up" joins the existing UP action: 0x26, 0x44 and now 'W' (0x57) make three
    // key bindings.
    aliases.Read(more);
    EXPECT_EQ(aliases.keyBindings.count("UP"), 3u);

    Stream notAList(folder.Write("bad.json", R"({"Aliases": 5})"));
    aliases.Read(notAList);
    // An "Aliases" value that is not a list adds nothing: the count is the 13 above plus the one
    // from more.json.
    EXPECT_EQ(aliases.keyBindings.size() + aliases.buttonBindings.size(), expected.size() + 1);

    aliases.Exit();
    // Exit empties the bindings.
    EXPECT_TRUE(aliases.keyBindings.empty());
}

namespace
{
// Updated after PlatformSystem, like the player and the menus that ask for actions.
class ActionWatcher : public BaseSystem
{
public:
    // Each frame it appends one line naming every watched action that is down or triggered. A
    // triggered action that is not also down is marked, so such a frame shows up in the expected
    // strings.
    ActionWatcher() : BaseSystem("ActionWatcher") {}
    void Update(float) override
    {
        AliasSystem* aliases = EngineCore::GetInstance().GetSystem<AliasSystem>();
        std::string frame;
        // The lower-case "interact" is asked too; no expected frame ever lists it, so a lookup by
        // that spelling finds no binding.
        for (const char* action : {"UP", "INTERACT", "interact", "BAD"})
        {
            bool down = aliases->IsAliasDown(action);
            bool pressed = aliases->IsAliasTriggered(action);
            if (!down && !pressed)
                continue;
            if (!frame.empty())
                frame += ' ';
            frame += std::string(action) + (pressed ? ":pressed" : ":held");
            if (pressed && !down)
                frame += "(not down!)";
        }
        frames.push_back(frame);
    }
    std::vector<std::string> frames;
};

class AliasSystemTest : public testing::Test
{
protected:
    void SetUp() override
    {
        input = engine.AddSystem<InputSystem>();
        controller = engine.AddSystem<ControllerInputSystem>();
        aliases = engine.AddSystem<AliasSystem>();
        platform = engine.AddSystem<PlatformSystem>();
        watcher = engine.AddSystem<ActionWatcher>();
        platform->windowHandle = Testing::StandInWindow(true);

        // The folder only has to outlive the Read call, since the bindings are copied into the
        // maps.
        Testing::TempFolder folder;
        Stream startup(folder.Write("startup.json", R"({"Aliases": [
            {"Alias": "UP", "Key": "W"}, {"Alias": "UP", "Key": "ARROW_UP"}, {"Alias": "UP", "Key": "DPAD_UP"},
            {"Alias": "interact", "Key": "e"}, {"Alias": "INTERACT", "Key": "GAMEPAD_A"}]})"));
        aliases->Read(startup);
        // Bad indices from code, not data: they must read as up, not off the end of the entries.
        aliases->AddButtonAlias("BAD", 99);
        aliases->AddButtonAlias("BAD", -1);

        // The virtual pad is plugged before the input systems initialise; on failure, SDL's error
        // text is shown.
        ASSERT_TRUE(pad.Plug()) << SDL_GetError();
        input->Initialize();
        controller->Initialize();
    }
    void TearDown() override { Testing::ResetEngine(); }

    EngineCore& engine = EngineCore::GetInstance();
    Testing::EventQueue queue;
    VirtualPad pad;
    InputSystem* input = nullptr;
    ControllerInputSystem* controller = nullptr;
    AliasSystem* aliases = nullptr;
    PlatformSystem* platform = nullptr;
    ActionWatcher* watcher = nullptr;
};
}

TEST_F(AliasSystemTest, ActionsAnswerFromKeysAndPadAcrossFrames)
{
    struct Step
    {
        const char* what;
        std::function<void()> before; // what the player does before the frame
        const char* expected;
    };
    // Each step's action happens just before one 1/60 s engine update, and its expected text is
    // the watcher's line for that frame.
    const Step steps[] = {
        {"nothing", [] {}, ""},
        {"W goes down", [] { PushKey(SDL_KEYDOWN, SDLK_w, SDL_SCANCODE_W); }, "UP:pressed"},
        {"W held", [] {}, "UP:held"},
        {"the up arrow joins", [] { PushKey(SDL_KEYDOWN, SDLK_UP, SDL_SCANCODE_UP); }, "UP:pressed"},
        {"W up, arrow held", [] { PushKey(SDL_KEYUP, SDLK_w, SDL_SCANCODE_W); }, "UP:held"},
        {"arrow up", [] { PushKey(SDL_KEYUP, SDLK_UP, SDL_SCANCODE_UP); }, ""},
        {"left stick up", [&] { pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTY, -32768); }, "UP:pressed"},
        {"stick held", [] {}, "UP:held"},
        {"A goes down", [&] { pad.SetButton(SDL_CONTROLLER_BUTTON_A, true); }, "UP:held INTERACT:pressed"},
        {"A held", [] {}, "UP:held INTERACT:held"},
        {"pad pulled out while pushed", [&] { pad.Unplug(); }, ""},
        {"E goes down", [] { PushKey(SDL_KEYDOWN, SDLK_e, SDL_SCANCODE_E); }, "INTERACT:pressed"},
        {"E held", [] {}, "INTERACT:held"},
    };
    for (const Step& step : steps)
    {
        step.before();
        engine.Update(1.0f / 60.0f);
        // back() is the line the watcher wrote during the update just run.
        EXPECT_EQ(watcher->frames.back(), step.expected) << step.what;
        if (std::string(step.what) == "pad pulled out while pushed")
        {
            // Checked only in the unplug step, where the controller system keeps its last D-pad
            // state.
            EXPECT_TRUE(controller->buttons[static_cast<int32_t>(GamepadButton::DpadUp)]) << "stale entry";
        }
    }
}

TEST_F(AliasSystemTest, ActionsWithoutBindingsOrSystemsAreNeverDown)
{
    // One update runs the input systems once before the queries.
    engine.Update(1.0f / 60.0f);
    EXPECT_FALSE(aliases->IsAliasDown("NOT BOUND"));
    EXPECT_FALSE(aliases->IsAliasTriggered(""));

    // A standalone instance with no input systems answers false rather than failing.
    Testing::ResetEngine();
    AliasSystem alone;
    alone.AddKeyAlias("UP", 'w');
    EXPECT_FALSE(alone.IsAliasDown("UP"));
    EXPECT_FALSE(alone.IsAliasTriggered("UP"));
}
