// The pause screen and the menu spawner in a running world: the events of pausing and unpausing with
// their delays, the menus shown and hidden, focus loss, and the menu picked by the game save.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/AliasSystem.h"
#include "engine/InputSystem.h"
#include "engine/PlatformSystem.h"
#include "tests/support/WindowTesting.h"
#include "tests/ui/UiTesting.h"
#include "ui/BaseButton.h"
#include "ui/MenuEffects.h"
#include "ui/MenuSpawner.h"
#include "ui/PauseMenu.h"

using namespace R37;
using R37::Testing::ReadJson;
using R37::Testing::WriteJson;

namespace
{
constexpr uint8_t KeyEscape = 0x1B;
constexpr uint8_t KeyDown = 0x28;

// A pause screen as the game's content builds it: "MainMenu" with a title and two buttons, and an
// options menu reached from it.
const char* PauseScreenJson = R"({
  "Object Name": "PauseScreen",
  "Components": [{"Component Name": "PauseMenu", "Disable Delay": DELAY}],
  "Child Objects": [
    {"Object Name": "MainMenu",
     "Components": [{"Component Name": "MenuEffects", "In": [{"Events": [{"Key": "MainIn"}]}],
                     "Out": [{"Events": [{"Key": "MainOut"}]}]}],
     "Child Objects": [
       {"Object Name": "Title"},
       {"Object Name": "Resume", "Components": [{"Component Name": "BaseButton", "Down Button": "Options"}]},
       {"Object Name": "Options", "Components": [{"Component Name": "BaseButton", "Is Active": true,
                                                  "Up Button": "Resume"}]}]},
    {"Object Name": "OptionsMenu", "Enabled": true,
     "Child Objects": [{"Object Name": "Back", "Components": [{"Component Name": "BaseButton"}]}]}]
})";

class PauseMenuTest : public R37::Testing::UiWorld
{
protected:
    void SetUp() override
    {
        UiWorld::SetUp();
        input = Add(new InputSystem());
        aliases = Add(new AliasSystem());
        aliases->AddKeyAlias("PAUSE", static_cast<char>(KeyEscape));
        aliases->AddKeyAlias("DOWN", static_cast<char>(KeyDown));
    }

    // Builds the pause screen with this closing delay and starts it.
    void OpenScene(float disableDelay)
    {
        std::string text = PauseScreenJson;
        text.replace(text.find("DELAY"), 5, std::to_string(disableDelay));
        Stream stream;
        *stream.Json() = nlohmann::json::parse(text);
        root = factory->BuildObject(stream, "NULL");
        Manager().AddObject(root);
        Frame(0.0f);
        pause = root->GetComponent<PauseMenu>();
        mainMenu = root->GetChild("MainMenu");
        optionsMenu = root->GetChild("OptionsMenu");
        resume = mainMenu->GetChild("Resume")->GetComponent<BaseButton>();
        options = mainMenu->GetChild("Options")->GetComponent<BaseButton>();
    }

    // One frame with the key pressed in it.
    void Tap(uint8_t key, float dt = dt_)
    {
        input->currentKeys[key] = true;
        Frame(dt);
        input->currentKeys[key] = false;
    }

    // The pause events sent since the last call; the menus' combo cues go to cues.
    std::vector<std::string> PauseEvents()
    {
        std::vector<std::string> names;
        for (const std::string& name : TakeSent())
            if (name == "Pause" || name == "UnpauseMenu" || name == "Unpause")
                names.push_back(name);
            else
                cues.push_back(name);
        return names;
    }

    bool MenusHidden() const { return !mainMenu->enabled && !optionsMenu->enabled; }

    static constexpr float dt_ = 0.125f;
    std::vector<std::string> cues;
    InputSystem* input = nullptr;
    AliasSystem* aliases = nullptr;
    Object* root = nullptr;
    Object* mainMenu = nullptr;
    Object* optionsMenu = nullptr;
    PauseMenu* pause = nullptr;
    BaseButton* resume = nullptr;
    BaseButton* options = nullptr;
};
}

TEST_F(PauseMenuTest, PauseOpensTheMainMenuAndUnpauseMenuClosesItAfterTheDelay)
{
    struct Case
    {
        float disableDelay;
        int framesToUnpause; // after the frame that sent "UnpauseMenu"
    };
    for (const Case& c : {Case{0.0f, 0}, Case{0.5f, 3}})
    {
        SCOPED_TRACE("Disable Delay " + std::to_string(c.disableDelay));
        OpenScene(c.disableDelay);
        EXPECT_EQ(PauseEvents(), std::vector<std::string>{"Unpause"}) << "the start resumes every listener";
        EXPECT_EQ(senders.size(), 0u);
        EXPECT_TRUE(MenusHidden());

        Tap(KeyEscape);
        EXPECT_EQ(PauseEvents(), std::vector<std::string>{"Pause"});
        EXPECT_TRUE(pause->paused);
        EXPECT_TRUE(mainMenu->enabled);
        EXPECT_FALSE(optionsMenu->enabled);
        EXPECT_TRUE(resume->selectPending || resume->isActive) << "the first item with a button is selected";
        EXPECT_FALSE(options->isActive) << "every later one is not";
        Frame(dt_);
        PauseEvents();
        EXPECT_EQ(cues, std::vector<std::string>{"MainIn"});
        cues.clear();

        // The pause events of the closing frame and the three after it; the menu stays up until "Unpause".
        std::vector<std::vector<std::string>> timeline;
        Tap(KeyEscape);
        EXPECT_FALSE(pause->paused);
        for (int frame = 0; frame < 4; ++frame)
        {
            if (frame > 0)
                Frame(dt_);
            timeline.push_back(PauseEvents());
            if (frame < c.framesToUnpause)
            {
                EXPECT_TRUE(mainMenu->enabled) << "the menu stays up while its \"Out\" plays";
            }
        }
        std::vector<std::vector<std::string>> expected(4);
        expected[0].push_back("UnpauseMenu");
        expected[static_cast<size_t>(c.framesToUnpause)].push_back("Unpause");
        EXPECT_EQ(timeline, expected);
        // With no delay the menu is hidden in the update that played its "Out", before its cues could run.
        EXPECT_EQ(cues, c.disableDelay > 0.0f ? std::vector<std::string>{"MainOut"} : std::vector<std::string>{});
        cues.clear();
        EXPECT_TRUE(MenusHidden());
        EXPECT_EQ(pause->disableTimer, -1.0f);
        Frame(dt_);
        EXPECT_EQ(PauseEvents(), std::vector<std::string>{});

        root->Destroy();
        Frame(0.0f);
        TakeSent();
    }
}

TEST_F(PauseMenuTest, TheCountdownRunsOnWhateverHappensMeanwhile)
{
    OpenScene(0.5f);
    // "PAUSE" during the closing countdown reopens the menu, and the countdown still unpauses.
    Tap(KeyEscape);
    Tap(KeyEscape);
    Tap(KeyEscape);
    EXPECT_TRUE(pause->paused);
    EXPECT_TRUE(mainMenu->enabled);
    EXPECT_EQ(PauseEvents(), (std::vector<std::string>{"Unpause", "Pause", "UnpauseMenu", "Pause"}));
    Frame(dt_);
    EXPECT_EQ(PauseEvents(), std::vector<std::string>{});
    Frame(dt_);
    EXPECT_EQ(PauseEvents(), std::vector<std::string>{"Unpause"});
    EXPECT_FALSE(pause->paused);
    EXPECT_TRUE(MenusHidden());

    // "UnpauseMenu" from elsewhere while not paused: the countdown starts anyway.
    Send("UnpauseMenu");
    EXPECT_FALSE(mainMenu->enabled);
    for (int frame = 0; frame < 3; ++frame)
        Frame(dt_);
    EXPECT_EQ(PauseEvents(), std::vector<std::string>{"UnpauseMenu"});
    Frame(dt_);
    EXPECT_EQ(PauseEvents(), std::vector<std::string>{"Unpause"});

    // "Unpause" from anyone closes at once.
    Tap(KeyEscape);
    ASSERT_TRUE(mainMenu->enabled);
    Send("Unpause");
    EXPECT_FALSE(pause->paused);
    EXPECT_TRUE(MenusHidden());
}

TEST_F(PauseMenuTest, FocusLossPausesOnlyWhileThePauseScreenExists)
{
    Testing::EventQueue queue;
    PlatformSystem* platform = Add(new PlatformSystem());
    platform->windowHandle = Testing::StandInWindow(true);
    auto loseAndRegainFocus = [&] {
        Testing::PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
        platform->Update(0.0f);
        Testing::PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
        platform->Update(0.0f);
    };
    platform->Update(0.0f);
    loseAndRegainFocus();
    EXPECT_EQ(PauseEvents(), std::vector<std::string>{}) << "no pause screen yet";

    OpenScene(0.0f);
    EXPECT_TRUE(platform->pauseOnFocusLoss);
    TakeSent();
    loseAndRegainFocus();
    EXPECT_EQ(PauseEvents(), std::vector<std::string>{"Pause"});
    EXPECT_TRUE(pause->paused);
    EXPECT_TRUE(mainMenu->enabled);

    // The player moves to "Options"; a second focus loss finds the menu open and changes nothing.
    Frame(dt_);
    Tap(KeyDown);
    Frame(dt_);
    ASSERT_TRUE(options->isActive);
    loseAndRegainFocus();
    EXPECT_EQ(PauseEvents(), std::vector<std::string>{"Pause"});
    EXPECT_TRUE(options->isActive) << "an ignored pause does not reset the selection";
    EXPECT_FALSE(resume->isActive || resume->selectPending);

    // A scene switch while paused: the scene system's "Unpause" closes the screen, and with the screen
    // gone focus loss pauses nothing.
    scenes->ChangeScene<Testing::EmptyScene>();
    Frame(dt_);
    EXPECT_EQ(PauseEvents(), std::vector<std::string>{"Unpause"});
    EXPECT_FALSE(platform->pauseOnFocusLoss);
    loseAndRegainFocus();
    EXPECT_EQ(PauseEvents(), std::vector<std::string>{});
}

TEST_F(PauseMenuTest, AScreenWithoutAMainMenuOnlyKeepsTheState)
{
    auto* bare = new PauseMenu();
    Object* screen = Place("BareScreen", {bare});
    Frame(0.0f);
    Send("Pause");
    EXPECT_TRUE(bare->paused);
    EXPECT_TRUE(screen->enabled);

    ReadJson(*bare, R"({"Disable Delay": 0.75})");
    EXPECT_EQ(WriteJson(*bare), nlohmann::json({{"Disable Delay", 0.75}}));
    std::unique_ptr<PauseMenu> copy(static_cast<PauseMenu*>(bare->Clone()));
    EXPECT_TRUE(copy->paused);
    EXPECT_EQ(copy->disableDelay, 0.75f);
}

TEST_F(PauseMenuTest, MenuSpawnerPicksTheMenuByTheSaveAndLeaves)
{
    folder.Write("Data/Objects/ContinueMenu.json", R"({"Object Name": "ContinueMenu"})");
    folder.Write("Data/Objects/NewGameMenu.json", R"({"Object Name": "NewGameMenu"})");
    struct Case
    {
        bool savePresent;
        std::string noSaveMenu;
        std::string spawned; // empty: nothing
    };
    const std::vector<Case> cases = {
        {true, "NewGameMenu", "ContinueMenu"},
        {false, "NewGameMenu", "NewGameMenu"},
        {false, "NoSuchMenu", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.noSaveMenu + (c.savePresent ? " with a save" : " without"));
        saves->savePresent = c.savePresent;
        auto* spawner = new MenuSpawner();
        ReadJson(*spawner, R"({"Save Menu": "ContinueMenu", "No Save Menu": ")" + c.noSaveMenu + R"("})");
        Place("Spawner", {spawner});
        const size_t before = Manager().objects.size();
        Frame(0.0f);
        EXPECT_FALSE(IsLive("Spawner")) << "the spawner lives for one Initialize";
        EXPECT_EQ(Manager().objects.size(), before + (c.spawned.empty() ? 0 : 1));
        if (!c.spawned.empty())
        {
            EXPECT_TRUE(IsLive(c.spawned));
            Manager().FindObject(c.spawned)->Destroy();
            Frame(0.0f);
        }
    }
}
